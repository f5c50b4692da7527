// The sentences that state a time, its date or the receiver's error estimates: ZDA, GST,
// GBS; and Garmin's PGRMZ altitude.

#include "common/date_text.hpp"
#include "nmea/sentence_fields.hpp"
#include "nmea/sentence_kinds.hpp"

namespace morvek::detail {

using namespace sentence_fields;

//   $GPZDA,hhmmss.ss,dd,mm,yyyy,zone hours,zone minutes*hh
bool Decode_Zda(const Split_Sentence& f, Nmea_Update& u) noexcept {
  std::int32_t day, month, year;
  if (!nmea_values::Time_Of_Day(f[1], u.time_ms)) return false;
  u.set |= Nmea_Update::Time;
  if (nmea_values::Whole(f[2], day) && nmea_values::Whole(f[3], month) &&
      nmea_values::Whole(f[4], year) && f[4].size() == 4 && month >= 1 && month <= 12 &&
      year >= 1980 && day >= 1 && day <= Days_In_Month(year, month)) {
    u.year = static_cast<std::int16_t>(year);
    u.month = static_cast<std::int16_t>(month);
    u.day = static_cast<std::int16_t>(day);
    u.set |= Nmea_Update::Date;
  }
  return true;
}

//   $GPGST,hhmmss.ss,rms,major,minor,orientation,lat error,lon error,alt error*hh
bool Decode_Gst(const Split_Sentence& f, Nmea_Update& u) noexcept {
  Time(f, 1, u);
  Number_Into(f, 6, u.fix.extras.error_latitude, u, Nmea_Update::Errors);
  Number_Into(f, 7, u.fix.extras.error_longitude, u, Nmea_Update::Errors);
  Number_Into(f, 8, u.fix.extras.error_altitude, u, Nmea_Update::Errors);
  return true;
}

//   $GPGBS,hhmmss.ss,lat error,lon error,alt error,id,p,bias,sd*hh: the time of the
// epoch it belongs to (its errors are expected errors of a fault check, not GST's).
bool Decode_Gbs(const Split_Sentence& f, Nmea_Update& u) noexcept {
  Time(f, 1, u);
  return u.Has(Nmea_Update::Time);
}

//   $PGRMZ,246,f,3*1B: altitude in feet ("f") or metres ("m").
bool Decode_Pgrmz(const Split_Sentence& f, Nmea_Update& u) noexcept {
  double altitude;
  if (!Number(f, 1, altitude)) return false;
  if (f[2] == "f") {
    altitude *= 0.3048;
  } else if (f[2] != "m") {
    return false;
  }
  u.fix.extras.altitude = altitude;
  u.set |= Nmea_Update::Altitude;
  return true;
}

}  // namespace morvek::detail
