#pragma once
// morvek::Fix: one GPS fix as plain values, every field optional ("unknown" until a
// sentence or a host gives it). It is what the receiver hands on, what a reading's typed
// accessors give (GPS_Reading::As_Fix), and what the command and the benchmarks copy; it
// owns nothing and does no I/O.
//
// Units: gmt a UTC date serial (days since 1899-12-30; milliseconds are kept in the
// fraction); latitude and longitude decimal degrees as exact doubles (north and east
// positive; the Singles a reading shows are the floats nearest these); speed in knots;
// direction degrees clockwise from true north; altitude and geoid separation metres;
// the errors metres (1 sigma); magnetic variation degrees, east positive.

#include <cstdint>
#include <optional>

namespace morvek {

// What the complete fix adds to the six values every reading has.
struct Fix_Extras {
  std::optional<double> altitude;          // above mean sea level, metres (GGA, GNS)
  std::optional<double> geoid_separation;  // geoid above the WGS 84 ellipsoid, metres
  std::optional<std::int16_t> quality;     // GGA fix quality 0-8 (0 none, 1 GPS, 2 DGPS, ...)
  std::optional<std::int16_t> mode;        // 1 no fix, 2 two-dimensional, 3 three-dimensional
  std::optional<std::int16_t> satellites_used;
  std::optional<std::int16_t> satellites_in_view;
  std::optional<double> pdop, hdop, vdop;  // dilutions of precision
  std::optional<double> error_latitude;    // 1-sigma errors, metres (GST)
  std::optional<double> error_longitude;
  std::optional<double> error_altitude;
  std::optional<double> magnetic_variation;  // degrees, east positive (RMC)

  // True when at least one field is known.
  bool Any() const noexcept {
    return altitude || geoid_separation || quality || mode || satellites_used ||
           satellites_in_view || pdop || hdop || vdop || error_latitude || error_longitude ||
           error_altitude || magnetic_variation;
  }
  bool operator==(const Fix_Extras&) const = default;
};

struct Fix {
  std::optional<double> gmt;  // UTC date serial, milliseconds kept
  std::optional<bool> locked;
  std::optional<double> latitude, longitude;  // exact decimal degrees
  std::optional<float> speed;                 // knots
  std::optional<float> direction;             // degrees from true north (course)
  Fix_Extras extras;

  // A position the fix can be drawn at.
  bool Has_Position() const noexcept { return latitude && longitude; }
  bool operator==(const Fix&) const = default;
};

}  // namespace morvek
