// GPS_Reading::Load_from_NMEA: a reading from one sentence, all or nothing, with the
// receiver's own field conversions and rule sets.

#include <cmath>

#include "common/date_text.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/nmea.hpp"
#include "nmea/sentence_rules.hpp"

namespace morvek {
namespace {

// The serial of a time of day on the day of `serial`, or the day before or after it,
// whichever is nearest `serial` (a time that wrapped past midnight moves the date on).
double Nearest_Serial(double serial, std::int32_t time_ms) {
  const double time_of_day = time_ms / 86400000.0;
  const double day = std::floor(serial);
  double best = day + time_of_day;
  for (double other : {day - 1 + time_of_day, day + 1 + time_of_day})
    if (std::fabs(other - serial) < std::fabs(best - serial)) best = other;
  return best;
}

}  // namespace

bool GPS_Reading::Load_from_NMEA(const std::string& sentence, std::int32_t rule_set) {
  if (!detail::Is_Sentence_Rules(rule_set)) Raise(error_number::Invalid_Procedure_Call);
  if (rule_set == SENTENCE_RULES_COMPLETE_FIX) return Load_Complete_Fix(sentence);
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

// Rule set 2: what one sentence of any kind states. A sentence that places a fix needs
// its time (RMC its date as well) and, when it reports a valid fix, its position.
bool GPS_Reading::Load_Complete_Fix(const std::string& sentence) {
  Nmea_Update u;
  const Nmea_Kind kind = Decode_Nmea_Sentence(sentence, u);
  if (kind == Nmea_Kind::None) return false;
  const bool places_fix = kind == Nmea_Kind::RMC || kind == Nmea_Kind::GGA ||
                          kind == Nmea_Kind::GNS || kind == Nmea_Kind::GLL;
  if (places_fix) {
    if (kind != Nmea_Kind::GLL && !u.Has(Nmea_Update::Time)) return false;
    if (kind == Nmea_Kind::RMC && !u.Has(Nmea_Update::Date)) return false;
    if (u.fix.locked.value_or(false) && !u.Has(Nmea_Update::Position)) return false;
  }
  std::optional<double> gmt;
  if (u.Has(Nmea_Update::Date | Nmea_Update::Time)) {
    gmt = detail::Day_Number(u.year, u.month, u.day) + u.time_ms / 86400000.0;
  } else if (u.Has(Nmea_Update::Time) && (places_fix || kind == Nmea_Kind::ZDA)) {
    gmt = Nearest_Serial(gmt_, u.time_ms);
  }
  Fix_Extras extras = extras_;
  const Fix_Extras& x = u.fix.extras;
  auto take = [&](auto member) {
    if (x.*member) extras.*member = x.*member;
  };
  take(&Fix_Extras::altitude);
  take(&Fix_Extras::geoid_separation);
  take(&Fix_Extras::quality);
  take(&Fix_Extras::mode);
  take(&Fix_Extras::satellites_used);
  take(&Fix_Extras::satellites_in_view);
  take(&Fix_Extras::pdop);
  take(&Fix_Extras::hdop);
  take(&Fix_Extras::vdop);
  take(&Fix_Extras::error_latitude);
  take(&Fix_Extras::error_longitude);
  take(&Fix_Extras::error_altitude);
  take(&Fix_Extras::magnetic_variation);

  if (places_fix && u.Has(Nmea_Update::Status)) Set_Locked(*u.fix.locked);
  if (gmt) Set_GMT(*gmt);
  if (u.Has(Nmea_Update::Position)) {
    Set_Exact_Latitude(*u.fix.latitude);
    Set_Exact_Longitude(*u.fix.longitude);
  }
  if (u.Has(Nmea_Update::Speed)) Set_Speed(*u.fix.speed);
  if (u.Has(Nmea_Update::Course)) Set_Direction(*u.fix.direction);
  if (!(extras == extras_)) Set_Extras(extras);
  changed_ = true;
  return true;
}

}  // namespace morvek
