/*
 * Turns a flat list of event rows into tracks and measures them. Tracks_Of groups the rows by
 * observer and sorts each group by time, and the other functions rely on that order, since they
 * add up the steps between neighbouring points. Flat_Map needs no order: it projects the points
 * onto a plane and keeps their extent. Tracks hold pointers to the caller's rows, not copies.
 */
#include "track_geometry.hpp"

#include <optional>

#include <algorithm>
#include <cmath>
#include <map>

#include "morvek/geodesy.hpp"

namespace morvek::tool {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Least_Extent = 0.001;  // degrees: about 120 yards

}  // namespace

std::vector<Track> Tracks_Of(const std::vector<Event_Row>& rows) {
  std::vector<Track> tracks;
  std::map<std::string, std::size_t> index;
  for (const Event_Row& row : rows) {
    if (!Has_Position(row)) continue;
    // The map stores positions in `tracks`, which stay right when push_back moves the vector's
    // elements; a pointer to a track would not.
    auto [at, added] = index.emplace(row.observer, tracks.size());
    if (added) tracks.push_back(Track{row.observer, {}});
    tracks[at->second].points.push_back(&row);
  }
  for (Track& track : tracks)
    std::stable_sort(track.points.begin(), track.points.end(),
                     [](const Event_Row* a, const Event_Row* b) {
                       return a->gmt != b->gmt ? a->gmt < b->gmt : a->id < b->id;
                     });
  return tracks;
}

double Track_Miles(const Track& track) {
  double miles = 0;
  for (std::size_t i = 1; i < track.points.size(); ++i) {
    const Event_Row& from = *track.points[i - 1];
    const Event_Row& to = *track.points[i];
    miles += geodesy::Great_Circle_Miles(from.latitude, from.longitude, to.latitude, to.longitude);
  }
  return miles;
}

Flat_Map::Flat_Map(const std::vector<const Event_Row*>& points) {
  if (points.empty()) return;
  double latitude_sum = 0;
  for (const Event_Row* p : points) latitude_sum += p->latitude;
  // This must be set before the loop below, because X multiplies by it. At a mean latitude of 60
  // the cosine is 0.5, so a degree of longitude counts as half a degree of latitude.
  cos_mean_ = std::cos(latitude_sum / static_cast<double>(points.size()) * Pi / 180);
  min_x_ = min_y_ = HUGE_VAL;
  max_x_ = max_y_ = -HUGE_VAL;
  for (const Event_Row* p : points) {
    min_x_ = std::min(min_x_, X(*p));
    max_x_ = std::max(max_x_, X(*p));
    min_y_ = std::min(min_y_, Y(*p));
    max_y_ = std::max(max_y_, Y(*p));
  }
  // Gives a single point, or a line due north or east, an extent above zero: 35.5 to 35.5 becomes
  // 35.4995 to 35.5005, still centred on the point.
  auto widen = [](double& low, double& high) {
    if (high - low >= Least_Extent) return;
    double middle = (low + high) / 2;
    low = middle - Least_Extent / 2;
    high = middle + Least_Extent / 2;
  };
  widen(min_x_, max_x_);
  widen(min_y_, max_y_);
}

Climb Track_Climb(const Track& track) {
  Climb climb;
  std::optional<double> before;
  for (const Event_Row* p : track.points) {
    const std::optional<double>& altitude = p->fix.extras.altitude;
    // Points without an altitude are passed over: 100, none, 130, 120 gives 30 gained and 10 lost.
    if (!altitude) continue;
    climb.known = true;
    if (before) {
      const double step = *altitude - *before;
      if (step > 0) climb.gained += step;
      if (step < 0) climb.lost -= step;
    }
    before = altitude;
  }
  return climb;
}

double Flat_Map::X(const Event_Row& p) const { return p.longitude * cos_mean_; }
double Flat_Map::Y(const Event_Row& p) const { return p.latitude; }

double Round_Scale_Miles(double miles) {
  // Written as a negation so that NaN, like zero and negative lengths, gives 1 and never reaches
  // log10.
  if (!(miles > 0)) return 1;
  // For 37 miles the power is 10: 50 is too long and 20 fits. For 0.3 the power is 0.1, and the
  // answer is 0.2.
  double power = std::pow(10.0, std::floor(std::log10(miles)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= miles) return step * power;
  return power;
}

}  // namespace morvek::tool
