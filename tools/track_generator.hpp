#pragma once
// A track made from a few waypoints, as a receiver reports it: $GPRMC sentences along
// straight legs, one fix every few seconds, each with the leg's speed and course and the
// time stepping on. The demo sends it, so that no outside log is needed.

#include <string>
#include <vector>

namespace morvek::tool {

struct Waypoint {
  std::string name;
  double latitude, longitude;  // degrees, north and east positive
  double knots;                // speed on the leg that starts here
};

struct Generated_Fix {
  std::string sentence;  // a complete $GPRMC sentence with its checksum
  std::string waypoint;  // the waypoint's name when this fix is at one, else ""
};

// Fixes from the first waypoint to the last, `step_seconds` apart, starting at the UTC
// date serial `start`. Positions on a leg are spaced evenly; the course is the leg's
// bearing (flat-earth over the short legs of a walk or a drive).
std::vector<Generated_Fix> Generate_Track(const std::vector<Waypoint>& waypoints, double start,
                                          double step_seconds);

// The NMEA checksum of a sentence ("$" and "*" excluded) as two capital hex digits.
std::string Nmea_Checksum(const std::string& body);

}  // namespace morvek::tool
