/*
 * Turns the time fields of successive RMC sentences into waiting times, remembering the last
 * readable one between calls.
 */
#include "log_pace.hpp"

#include "nmea_fixes.hpp"

namespace morvek::tool {

std::optional<double> Rmc_Seconds_Of_Day(std::string_view line) {
  std::string_view sentence = Sentence_Of(line);
  if (!Is_Rmc(sentence, 1)) return std::nullopt;
  Nmea_Update update;
  if (Decode_Nmea_Sentence(sentence, update) != Nmea_Kind::RMC || !update.Has(Nmea_Update::Time))
    return std::nullopt;
  return update.time_ms / 1000.0;
}

double Log_Pace::Seconds_Before(std::string_view line) {
  std::optional<double> now = Rmc_Seconds_Of_Day(line);
  if (!now) return 0;
  std::optional<double> last = last_;
  last_ = now;
  if (!last) return 0;
  double step = *now - *last;
  // From 23:59:59 to 00:00:01 the step is 1 - 86399 = -86398, which becomes 2.
  if (step < -43200) step += 86400;  // over midnight
  return step < 0 || step > 60 ? 1.0 : step;
}

}  // namespace morvek::tool
