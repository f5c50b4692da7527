/*
 * Makes GPRMC sentences for a voyage through waypoints. Generate_Track divides each leg into equal
 * steps, and for each step Rmc formats time, position, speed and course and appends the checksum.
 * One running clock spans all legs.
 */
#include "track_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "morvek/time.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

constexpr double Pi = 3.14159265358979323846;

// ddmm.mmmm or dddmm.mmmm with its hemisphere letter.
std::string Nmea_Angle(double degrees, int degree_digits, char positive, char negative) {
  // The sign goes into the letter, the rest into the digits: -33.5125 has 33 whole degrees and
  // 0.5125 * 60 = 30.75 minutes, written "3330.7500,S".
  double a = std::fabs(degrees);
  int whole = static_cast<int>(a);
  // Rounded to the four decimals printed before the test for 60; otherwise snprintf could round up
  // to "60.0000" itself.
  double minutes = std::round((a - whole) * 60 * 10000) / 10000;
  if (minutes >= 60) {  // 59.99995 minutes and more write as the next degree
    ++whole;
    minutes = 0;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degree_digits, whole, minutes,
                degrees < 0 ? negative : positive);
  return text;
}

std::string Rmc(double serial, double latitude, double longitude, double knots, double course) {
  Civil_Time t = Civil_From_Serial(serial);
  char time[32];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", t.hour, t.minute, t.second);
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%02d", t.day, t.month, t.year % 100);
  std::string body = "GPRMC," + std::string(time) + ",A," + Nmea_Angle(latitude, 2, 'N', 'S') +
                     "," + Nmea_Angle(longitude, 3, 'E', 'W') + "," + Fixed_Text(knots, 1) + "," +
                     Fixed_Text(course, 1) + "," + date + ",,,A";
  return "$" + body + "*" + Nmea_Checksum(body);
}

}  // namespace

std::string Nmea_Checksum(const std::string& body) {
  // XOR of the bytes between "$" and "*", neither of which belongs in body.
  unsigned sum = 0;
  for (unsigned char c : body) sum ^= c;
  char text[4];
  std::snprintf(text, sizeof text, "%02X", sum & 0xFF);
  return text;
}

std::vector<Generated_Fix> Generate_Track(const std::vector<Waypoint>& waypoints, double start,
                                          double step_seconds) {
  std::vector<Generated_Fix> fixes;
  double serial = start;
  const double step_days = step_seconds / 86400;
  for (std::size_t leg = 0; leg + 1 < waypoints.size(); ++leg) {
    const Waypoint& a = waypoints[leg];
    const Waypoint& b = waypoints[leg + 1];
    double north = (b.latitude - a.latitude) * 60;  // nautical miles
    // A degree of longitude shrinks with the cosine of latitude, taken at the middle of the leg.
    double east =
        (b.longitude - a.longitude) * 60 * std::cos((a.latitude + b.latitude) / 2 * Pi / 180);
    // Clockwise from north, hence east as the first argument. Due west gives -90 + 360 = 270.
    double course = std::fmod(std::atan2(east, north) * 180 / Pi + 360, 360);
    double hours = std::hypot(north, east) / a.knots;
    // One degree north at 10 knots takes 6 hours, so 600 s steps make 36. Two equal waypoints
    // still give one fix, which carries the name.
    int steps = std::max(1, static_cast<int>(std::ceil(hours * 3600 / step_seconds)));
    for (int i = 0; i < steps; ++i, serial += step_days) {
      // Stays below 1, because the leg's end is written as the start of the next leg or by the
      // final fix below.
      double f = static_cast<double>(i) / steps;
      fixes.push_back({Rmc(serial, a.latitude + f * (b.latitude - a.latitude),
                           a.longitude + f * (b.longitude - a.longitude), a.knots, course),
                       i == 0 ? a.name : ""});
    }
  }
  if (!waypoints.empty()) {
    const Waypoint& last = waypoints.back();
    fixes.push_back({Rmc(serial, last.latitude, last.longitude, 0, 0), last.name});
  }
  return fixes;
}

}  // namespace morvek::tool
