// GPS_Reading::Load_from_NMEA: a reading from one RMC sentence, all or nothing, with the
// receiver's own field conversions and rule sets.

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "nmea/sentence_rules.hpp"

namespace morvek {

bool GPS_Reading::Load_from_NMEA(const std::string& sentence, std::int32_t rule_set) {
  if (!detail::Is_Sentence_Rules(rule_set)) Raise(error_number::Invalid_Procedure_Call);
  const detail::Rmc_Rules rules(rule_set);
  const detail::Rmc_Sentence rmc = detail::Parse_Rmc(sentence, rules.Suffix());
  // Under the receiver's rules field 0 is not examined and the checksum rides on the last
  // field; rule set 1 wants an RMC sentence whose checksum, when it has one, matches.
  if (rules.Any_Receiver() && (!rules.Accepts(rmc.identifier) || rules.Refuses(rmc, sentence)))
    return false;
  if (rmc.fields.count < 10) return false;
  // Everything converts first, so that a sentence that fails leaves the reading as it was.
  std::optional<double> gmt = rmc.Fix_Time();
  std::optional<float> latitude = rmc.Signed_Latitude();
  std::optional<float> longitude = rmc.Signed_Longitude();
  const bool keep_speed = !rmc.speed_knots && rules.Keeps_Old_Value(rmc, 7);
  const bool keep_direction = !rmc.course && rules.Keeps_Old_Value(rmc, 8);
  if (!gmt || !latitude || !longitude || !(rmc.speed_knots || keep_speed) ||
      !(rmc.course || keep_direction))
    return false;
  Set_Locked(rules.Locked(rmc));
  Set_GMT(*gmt);
  Set_Latitude(*latitude);
  Set_Longitude(*longitude);
  if (rmc.speed_knots) Set_Speed(*rmc.speed_knots);
  if (rmc.course) Set_Direction(*rmc.course);
  return true;
}

}  // namespace morvek
