#pragma once
// One line of gpsd's JSON protocol (a report object with a "class"), read into the values
// of a complete fix. gpsd's units are turned into the fix's: speeds from metres a second
// into knots, everything else as gpsd gives it (degrees, metres).
//
//   TPV  time, mode (2 and 3 are a fix: locked; 0 and 1 are none), lat, lon, altMSL (or
//        alt, as gpsd before 3.20 sent the altitude above sea level), geoidSep, speed,
//        track, magvar, status (as the fix quality a GGA sentence gives: 2 DGPS, 3 RTK
//        fixed as 4, 4 RTK float as 5, 5 and 6 dead reckoning as 6, 8 simulated)
//   SKY  pdop, hdop, vdop, nSat and uSat (or the counts of its satellites), satellites
//        (gnssid and svid, or gpsd's PRN numbering, el, az, ss, used)
//   GST  lat, lon, alt: the 1-sigma errors in metres
// Anything else (VERSION, DEVICES, WATCH, ERROR, ...) is a report of another kind. Values
// that are not numbers, or lie outside their ranges, are left unknown.
//
// This is outside text: the reader takes any line, bounded in work by its length, and
// never throws.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "morvek/fix.hpp"
#include "morvek/nmea.hpp"

namespace morvek::detail {

struct Gpsd_Report {
  enum class Kind { Other, Tpv, Sky, Gst };
  Kind kind = Kind::Other;
  // gmt: the report's time, when it has one. TPV: locked, the position, speed, direction
  // and the altitude, geoid separation, mode, quality and magnetic variation; SKY: the
  // DOPs and the satellite counts; GST: the errors.
  Fix fix;
  std::vector<Nmea_Satellite> satellites;  // SKY's, in its order
  bool has_satellites = false;             // SKY gave a list (it may be empty)
};

// Lines longer than this are no report of gpsd's.
inline constexpr std::size_t Gpsd_Line_Limit = 65536;

// The report of `line`; nullopt when it is not a JSON object with a text "class".
std::optional<Gpsd_Report> Parse_Gpsd_Report(std::string_view line);

}  // namespace morvek::detail
