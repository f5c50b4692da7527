#pragma once
// Shared steps of the sentence decoders: each reads one kind of field into the update and
// sets its bit, or leaves both alone when the field is empty or does not read.

#include <cmath>
#include <limits>

#include "morvek/nmea.hpp"
#include "nmea/nmea_values.hpp"

namespace morvek::detail::sentence_fields {

using nmea_values::Split_Sentence;

inline void Time(const Split_Sentence& f, std::size_t i, Nmea_Update& u) noexcept {
  if (nmea_values::Time_Of_Day(f[i], u.time_ms)) u.set |= Nmea_Update::Time;
}

// Latitude in field i, its hemisphere in i + 1, longitude in i + 2, hemisphere in i + 3.
inline void Position(const Split_Sentence& f, std::size_t i, Nmea_Update& u) noexcept {
  double latitude, longitude;
  int lat_sign, lon_sign;
  if (nmea_values::Coordinate(f[i], 90.0, latitude) &&
      nmea_values::Hemisphere(f[i + 1], 'N', 'S', lat_sign) &&
      nmea_values::Coordinate(f[i + 2], 180.0, longitude) &&
      nmea_values::Hemisphere(f[i + 3], 'E', 'W', lon_sign)) {
    u.fix.latitude = lat_sign * latitude;
    u.fix.longitude = lon_sign * longitude;
    u.set |= Nmea_Update::Position;
  }
}

inline bool Number(const Split_Sentence& f, std::size_t i, double& out) noexcept {
  return nmea_values::Decimal(f[i], out);
}

// A number into a float or a double; one beyond a float's range is no float's value, and
// does not read as one.
template <class Value>
inline void Number_Into(const Split_Sentence& f, std::size_t i, std::optional<Value>& out,
                        Nmea_Update& u, std::uint32_t bit) noexcept {
  double value;
  if (nmea_values::Decimal(f[i], value) &&
      std::fabs(value) <= static_cast<double>(std::numeric_limits<Value>::max())) {
    out = static_cast<Value>(value);
    u.set |= bit;
  }
}

inline void Count_Into(const Split_Sentence& f, std::size_t i, std::optional<std::int16_t>& out,
                       Nmea_Update& u, std::uint32_t bit) noexcept {
  std::int32_t value;
  if (nmea_values::Signed_Whole(f[i], value) && value >= 0 && value <= 999) {
    out = static_cast<std::int16_t>(value);
    u.set |= bit;
  }
}

inline void Lock(bool locked, Nmea_Update& u) noexcept {
  u.fix.locked = locked;
  u.set |= Nmea_Update::Status;
}

inline char Letter(const Split_Sentence& f, std::size_t i) noexcept {
  return f[i].size() == 1 ? f[i][0] : '\0';
}

}  // namespace morvek::detail::sentence_fields
