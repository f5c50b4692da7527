/*
 * Turns the time fields of successive RMC sentences into waiting times. Seconds_Before reads each
 * line through Rmc_Seconds_Of_Day and keeps the latest readable time in last_, so lines must come
 * in log order.
 */
#include "log_pace.hpp"

#include <charconv>

#include "nmea_fixes.hpp"

namespace morvek::tool {

std::optional<double> Rmc_Seconds_Of_Day(std::string_view line) {
  std::string_view sentence = Sentence_Of(line);
  if (!Is_Rmc(sentence, 1)) return std::nullopt;
  std::string_view time = sentence.substr(7);
  time = time.substr(0, time.find(','));
  if (time.size() < 6) return std::nullopt;
  for (std::size_t i = 0; i < 6; ++i)
    if (time[i] < '0' || time[i] > '9') return std::nullopt;
  auto two = [&](std::size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
  double seconds = two(0) * 3600.0 + two(2) * 60.0 + two(4);
  if (time.size() > 7 && time[6] == '.') {
    double fraction = 0;
    std::string_view digits = time.substr(6);
    // The digits start at the point: "123519.25" adds 0.25 to 45319.
    std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
    if (fraction > 0 && fraction < 1) seconds += fraction;
  }
  return seconds;
}

double Log_Pace::Seconds_Before(std::string_view line) {
  std::optional<double> now = Rmc_Seconds_Of_Day(line);
  if (!now) return 0;
  std::optional<double> last = last_;
  last_ = now;
  if (!last) return 0;
  double step = *now - *last;
  // From 23:59:59 (86399) to 00:00:01 (1) the raw step is -86398, which becomes 2.
  if (step < -43200) step += 86400;  // over midnight
  return step < 0 || step > 60 ? 1.0 : step;
}

}  // namespace morvek::tool
