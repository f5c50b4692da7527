#pragma once
// Tracks: the events of one observer in time order, their length along the ground, and
// the flat picture of them that the SVG export draws.

#include <string>
#include <vector>

#include "event_selection.hpp"

namespace morvek::tool {

// Statute miles in one degree of arc, as the library measures distances.
inline constexpr double Miles_Per_Degree = 60 * 6080.27 / 5280;

struct Track {
  std::string observer;
  std::vector<const Event_Row*> points;  // by time, then identifier; positions only
};

// One track per observer (observers in the order they first occur), points with a map
// position only. The rows must outlive the tracks.
std::vector<Track> Tracks_Of(const std::vector<Event_Row>& rows);

// Statute miles along the track: the sum of the great-circle distances of its steps, as
// the library measures them (morvek::geodesy, the same arithmetic as Distance_To).
double Track_Miles(const Track& track);

// Metres of altitude gained and lost along the track: the rises and falls between
// successive points whose altitude is known (a complete fix's).
struct Climb {
  double gained = 0, lost = 0;
  bool known = false;  // some point of the track has an altitude
};
Climb Track_Climb(const Track& track);

// Equirectangular projection at the mean latitude of the points: x east and y north,
// both in degrees of latitude, so that a unit is Miles_Per_Degree miles either way.
class Flat_Map {
 public:
  explicit Flat_Map(const std::vector<const Event_Row*>& points);
  double X(const Event_Row& p) const;
  double Y(const Event_Row& p) const;
  // The extent of the projected points, at least about 120 yards each way.
  double Min_X() const noexcept { return min_x_; }
  double Max_X() const noexcept { return max_x_; }
  double Min_Y() const noexcept { return min_y_; }
  double Max_Y() const noexcept { return max_y_; }

 private:
  double cos_mean_ = 1;
  double min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
};

// The largest of 1, 2 or 5 times a power of ten that is at most `miles` (and > 0).
double Round_Scale_Miles(double miles);

}  // namespace morvek::tool
