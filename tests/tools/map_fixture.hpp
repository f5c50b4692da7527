#pragma once
// Databases to draw: tracks of several observers made by importing generated logs, as a
// user fills a database, with waypoints on the tracks and events repeated at one spot.

#include <cmath>
#include <string>
#include <vector>

#include "tool_fixture.hpp"

namespace morvek::test {

// ddmm.mmmm (or dddmm.mmmm) with its hemisphere letter.
inline std::string Nmea_Angle(double degrees, bool latitude) {
  double a = std::fabs(degrees);
  int whole = static_cast<int>(a);
  char text[32];
  std::snprintf(text, sizeof text, latitude ? "%02d%07.4f,%c" : "%03d%07.4f,%c", whole,
                (a - whole) * 60, latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E'));
  return text;
}

// A curving walk of `fixes` $GPRMC fixes, 10 s apart from 12:00:00 on 1 August 2024, each
// `step` degrees on from the start, turning 2 degrees a fix; the last `stay` fixes stay
// where the walk stopped. Speeds cycle through 3..7 knots.
inline std::string Curve_Log(double lat, double lon, int fixes, double step, double heading,
                             int stay = 0) {
  std::string log;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < fixes; ++i) {
    int k = stay > 0 ? std::min(i, fixes - stay) : i;
    double a = (heading + k * 2) * pi / 180;
    int t = 12 * 3600 + i * 10;
    char head[64];
    std::snprintf(head, sizeof head, "GPRMC,%02d%02d%02d.00,A,", t / 3600, t / 60 % 60, t % 60);
    char tail[64];
    std::snprintf(tail, sizeof tail, ",%d.0,%.1f,010824,,,A", 3 + i % 5, heading);
    log += With_Checksum(head + Nmea_Angle(lat + step * k * std::cos(a), true) + "," +
                         Nmea_Angle(lon + step * k * std::sin(a), false) + tail) +
           "\r\n";
  }
  return log;
}

struct Observer_Walk {
  std::string observer;
  double lat, lon;
  int fixes;
  double step, heading;
  int stay;
};

// Six observers, three around Raleigh and three around Berlin, with awkward names: each
// walk's fixes as track points (type 1), every 9th as a waypoint (type 2), and the fixes
// of walks that end in a stay also as sightings (type 3) every 20th fix. Carol's last 20
// fixes stay at one spot, which holds two of her waypoints and a sighting.
inline const std::vector<Observer_Walk>& Six_Walks() {
  static const std::vector<Observer_Walk> walks = {
      {"ann", 35.78, -78.64, 60, 0.0008, 30, 0},
      {"bob", 35.79, -78.62, 50, 0.0007, 120, 0},
      {"carol <b>", 35.77, -78.66, 40, 0.0009, 250, 20},
      {"dieter", 52.52, 13.40, 60, 0.0008, 60, 0},
      {"eva", 52.50, 13.42, 45, 0.0006, 200, 10},
      {"fritz & co", 52.53, 13.37, 30, 0.001, 300, 0}};
  return walks;
}

// Imports the six walks into the database `db` made by `morvek db init`.
// The logs are written to `log_prefix` + N + ".nmea".
inline void Import_Six_Walks(const std::string& db, const std::string& log_prefix) {
  for (const Observer_Walk& w : Six_Walks()) {
    std::string log = log_prefix + std::to_string(&w - Six_Walks().data()) + ".nmea";
    std::ofstream(log, std::ios::binary)
        << Curve_Log(w.lat, w.lon, w.fixes, w.step, w.heading, w.stay);
    for (std::vector<std::string> more :
         {std::vector<std::string>{}, {"--type", "2", "--every", "9"}}) {
      std::vector<std::string> args{"import",     log,        "--db",    db,
                                    "--observer", w.observer, "--rules", "0"};
      args.insert(args.end(), more.begin(), more.end());
      Tool_Result r = Run_Tool(args);
      EXPECT_EQ(r.status, 0) << r.err;
    }
    if (w.stay > 0) {
      Tool_Result r = Run_Tool({"import", log, "--db", db, "--observer", w.observer, "--rules", "0",
                                "--type", "3", "--every", "20"});
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
}

}  // namespace morvek::test
