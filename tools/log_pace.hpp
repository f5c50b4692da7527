#pragma once
// The pace of an NMEA log as its receiver sent it: the time between two RMC sentences is
// the difference of their time fields; other sentences follow the RMC before them at once.

#include <optional>
#include <string_view>

namespace morvek::tool {

class Log_Pace {
 public:
  // Seconds between the previous RMC sentence and this line: 0 for a line that is not an
  // RMC sentence with a readable time, for the first one and for one of the same second
  // (another talker's). A step backwards or of more than a minute (a log that jumps, a
  // receiver that resets) counts as one second; a step over midnight counts forward.
  double Seconds_Before(std::string_view line);

 private:
  std::optional<double> last_;
};

// The time field of an RMC sentence (any talker) as seconds of the day.
std::optional<double> Rmc_Seconds_Of_Day(std::string_view line);

}  // namespace morvek::tool
