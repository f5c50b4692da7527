#pragma once
// From the lines of an NMEA log to fixes, under a sentence rule set:
//   0  the receiver's own rules: "$GPRMC" sentences, every field present;
//   1  any receiver: the RMC sentence of any talker ("$GNRMC", "$GARMC", ...), an empty
//      course or speed accepted, checksums verified where present, mode "N" unlocked;
//   2  the complete fix: every sentence of an epoch (RMC, GGA, GSA, GSV, ...) in one fix,
//      with milliseconds, exact coordinates, altitude, quality, DOPs and errors.
// Fix_Reader is the one place that turns sentences into fixes; decode, import and the
// corpus checks all go through it, and through the library's decoder.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "morvek/fix.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/nmea.hpp"

namespace morvek::tool {

// --rules 0|1|2 (Usage_Error for anything else).
int Parse_Rules(const Command_Line& line, int fallback);

// The sentence of a line, from its first "$" on as a receiver frames it ("" when none).
std::string_view Sentence_Of(std::string_view line);

// True when `sentence` is an RMC sentence under the rule set.
bool Is_Rmc(std::string_view sentence, int rules);

// Counts of one pass over a log.
struct Decode_Tally {
  std::size_t lines = 0, rmc = 0, sentences = 0, fixes = 0, unlocked = 0, undecodable = 0;
  int rules = 1;
};

// "1234 lines, 56 RMC sentences, 50 fixes (4 unlocked), 6 undecodable"; under rule set 2
// "1234 lines, 56 RMC sentences, 900 sentences decoded, 50 fixes (4 unlocked), 6 undecodable".
std::string Summary_Of(const Decode_Tally& tally);

// The fixes of a log, line by line. Under rule sets 0 and 1 each RMC sentence that
// decodes is a fix (loaded into one reading with GPS_Reading::Load_from_NMEA, so an empty
// course or speed keeps the value before, and `direction` is unknown when the sentence
// left its course empty). Under rule set 2 each epoch that states a fix, or that there is
// none, is one; epochs before any date are dated by this computer's clock (UTC), as the
// receiver does.
class Fix_Reader {
 public:
  explicit Fix_Reader(int rules);
  // Reads one line of the log and appends the fixes it completes.
  void Line(std::string_view line, std::vector<Fix>& out);
  // The end of the log: the last epoch, when one is open.
  void Finish(std::vector<Fix>& out);
  Decode_Tally& Tally() noexcept { return tally_; }
  // Under rule sets 0 and 1: the reading the last fix was loaded into (it keeps a course
  // or speed that a sentence left empty); nullptr under rule set 2.
  const GPS_Reading* Reading() const noexcept { return reading_.get(); }

 private:
  void Take(const Nmea_Epochs::Epoch& epoch, std::vector<Fix>& out);

  int rules_;
  Decode_Tally tally_;
  std::shared_ptr<GPS_Reading> reading_;
  std::unique_ptr<Nmea_Epochs> epochs_;
  std::string text_;    // one string kept for the whole run
  Nmea_Update update_;  // and one update
};

// A reading with the fix's values (Id -1), as the receiver would hold it.
std::shared_ptr<GPS_Reading> Reading_Of(const Fix& fix);

}  // namespace morvek::tool
