// The sentences that state a position: RMC, GGA, GNS, GLL; and VTG, the motion alone.

#include "nmea/nmea_field_readers.hpp"
#include "nmea/rmc_sentence.hpp"
#include "nmea/sentence_fields.hpp"
#include "nmea/sentence_kinds.hpp"

namespace morvek::detail {

using namespace sentence_fields;

// The text a split was made of, as far as its fields were kept.
std::string_view Body_Of(const Split_Sentence& f) noexcept {
  const std::size_t kept = f.count < Split_Sentence::Capacity ? f.count : Split_Sentence::Capacity;
  const std::string_view last = f.field[kept - 1];
  return std::string_view(f.field[0].data(),
                          static_cast<std::size_t>(last.data() + last.size() - f.field[0].data()));
}

//   $GPRMC,hhmmss.ss,A,ddmm.mm,N,dddmm.mm,W,knots,course,ddmmyy,var,E,mode,navstatus*hh
// The RMC parser of every rule set (nmea/rmc_sentence.hpp) reads the sentence; the
// complete fix takes from its fields what it keeps exactly: the milliseconds, the
// coordinates' decimal value and the variation.
bool Decode_Rmc(const Split_Sentence& f, Nmea_Update& u) noexcept {
  const Rmc_Sentence rmc = Parse_Rmc(Body_Of(f));
  if (rmc.status != 'A' && rmc.status != 'V') return false;
  Time(f, 1, u);
  Position(f, 3, u);
  if (rmc.speed_knots) {
    u.fix.speed = rmc.speed_knots;
    u.set |= Nmea_Update::Speed;
  }
  if (rmc.course) {
    u.fix.direction = rmc.course;
    u.set |= Nmea_Update::Course;
  }
  if (rmc.date) {
    u.year = static_cast<std::int16_t>(rmc.date->year);
    u.month = static_cast<std::int16_t>(rmc.date->month);
    u.day = static_cast<std::int16_t>(rmc.date->day);
    u.set |= Nmea_Update::Date;
  }
  double variation;
  int sign;
  if (Number(f, 10, variation) && nmea_values::Hemisphere(f[11], 'E', 'W', sign)) {
    u.fix.extras.magnetic_variation = sign * variation;
    u.set |= Nmea_Update::Variation;
  }
  // The mode (NMEA 2.3) "N" says the data are not valid, whatever the status.
  Lock(rmc.status == 'A' && rmc.mode != 'N', u);
  return true;
}

//   $GPGGA,hhmmss.ss,ddmm.mm,N,dddmm.mm,W,quality,used,hdop,alt,M,geoid,M,age,station*hh
bool Decode_Gga(const Split_Sentence& f, Nmea_Update& u) noexcept {
  std::int32_t quality;
  if (!nmea_values::Whole(f[6], quality) || quality > 8) return false;
  Time(f, 1, u);
  Position(f, 2, u);
  u.fix.extras.quality = static_cast<std::int16_t>(quality);
  u.set |= Nmea_Update::Quality;
  Lock(quality > 0, u);
  Count_Into(f, 7, u.fix.extras.satellites_used, u, Nmea_Update::Satellites_Used);
  Number_Into(f, 8, u.fix.extras.hdop, u, Nmea_Update::Dop);
  Number_Into(f, 9, u.fix.extras.altitude, u, Nmea_Update::Altitude);
  Number_Into(f, 11, u.fix.extras.geoid_separation, u, Nmea_Update::Geoid);
  return true;
}

//   $GNGNS,hhmmss.ss,ddmm.mm,N,dddmm.mm,W,modes,used,hdop,alt,geoid,age,station,navstatus*hh
// One mode letter per system (GPS, GLONASS, Galileo, BeiDou, ...): a fix when any of
// them is not "N".
bool Decode_Gns(const Split_Sentence& f, Nmea_Update& u) noexcept {
  std::string_view modes = f[6];
  if (modes.empty()) return false;
  bool fix = false;
  for (char c : modes) {
    if (!nmea_values::Is_Mode_Letter(c)) return false;
    fix = fix || c != 'N';
  }
  Time(f, 1, u);
  Position(f, 2, u);
  Lock(fix, u);
  Count_Into(f, 7, u.fix.extras.satellites_used, u, Nmea_Update::Satellites_Used);
  Number_Into(f, 8, u.fix.extras.hdop, u, Nmea_Update::Dop);
  Number_Into(f, 9, u.fix.extras.altitude, u, Nmea_Update::Altitude);
  Number_Into(f, 10, u.fix.extras.geoid_separation, u, Nmea_Update::Geoid);
  return true;
}

//   $GPGLL,ddmm.mm,N,dddmm.mm,W,hhmmss.ss,A,mode*hh  (NMEA 1.5 ends after the longitude)
bool Decode_Gll(const Split_Sentence& f, Nmea_Update& u) noexcept {
  Position(f, 1, u);
  Time(f, 5, u);
  const char status = Letter(f, 6);
  if (status == 'A' || status == 'V') {
    Lock(status == 'A' && Letter(f, 7) != 'N', u);
  } else if (f.count <= 6 && u.Has(Nmea_Update::Position)) {
    Lock(true, u);  // the old form has no status: a position is its fix
  }
  return u.Has(Nmea_Update::Position) || u.Has(Nmea_Update::Status);
}

//   $GPVTG,course,T,magnetic,M,knots,N,kmh,K,mode*hh   or the older
//   $GPVTG,course,magnetic,knots,kmh
bool Decode_Vtg(const Split_Sentence& f, Nmea_Update& u) noexcept {
  const bool lettered = f[2] == "T" || f[4] == "M" || f[6] == "N";
  const std::size_t knots = lettered ? 5 : 3;
  if (lettered && Letter(f, 9) == 'N') return true;  // no valid motion: nothing to use
  Number_Into(f, 1, u.fix.direction, u, Nmea_Update::Course);
  Number_Into(f, knots, u.fix.speed, u, Nmea_Update::Speed);
  return true;
}

}  // namespace morvek::detail
