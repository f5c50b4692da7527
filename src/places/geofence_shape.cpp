// Geofence_Shape: containment, distance to the boundary and boundary crossings of a track
// for circles and polygons with holes.

#include "places/geofence_shape.hpp"

#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Math.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <algorithm>
#include <cmath>
#include <limits>

#include "geodesy/wgs84.hpp"
#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

using GeographicLib::GeodesicLine;
using GeographicLib::Math;

const double kDegree = Math::pi() / 180.0;

// A track between two fixes: the geodesic from `from`, positions by fraction of its length.
struct Track_Step {
  // Both members must be set before At is called: Crossings fills in metres first, then line, and
  // returns early when the length is zero.
  GeodesicLine line;
  double metres = 0;
  // The fraction runs from 0 at the first fix to 1 at the second; nothing here clamps it.
  Lat_Lon At(double fraction) const {
    Lat_Lon p{};
    line.Position(metres * fraction, p.latitude, p.longitude);
    return p;
  }
};

// The latitudes and the narrowest longitude interval that cover every part: the
// complement of the widest gap between their longitude intervals.
Bounds Covering(const std::vector<Bounds>& parts) {
  // The list must not be empty, as the first part seeds the result; Of_Polygons refuses an empty
  // list before it calls this.
  Bounds out = parts.front();
  std::vector<std::pair<double, double>> spans;  // [start, end], end - start < 360
  for (const Bounds& b : parts) {
    out.south = std::min(out.south, b.south);
    out.north = std::max(out.north, b.north);
    double width = b.east - b.west;
    // West greater than east means that the part crosses the antimeridian: 170 to -170 gives -340,
    // which becomes a width of 20.
    if (width < 0) width += 360;
    if (b.west == -180 && b.east == 180) width = 360;
    if (width >= 360) {
      out.west = -180;
      out.east = 180;
      return out;
    }
    // The end may pass 180 so that start <= end holds for the sort and merge below: 170 to -170 is
    // kept as [170, 190].
    spans.push_back({b.west, b.west + width});
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<double, double>> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, span.second);
    else
      merged.push_back(span);
  }
  // An interval that runs past 180 may reach the first one from behind, which the sorted pass
  // cannot see. With [-175, -160] first and [170, 190] last, 190 >= 185, so the last is folded
  // into the first, giving [-190, -160].
  while (merged.size() > 1 && merged.back().second >= merged.front().first + 360) {
    merged.front().first = merged.back().first - 360;
    merged.front().second = std::max(merged.front().second, merged.back().second - 360);
    merged.pop_back();
  }
  const std::size_t n = merged.size();
  double best_gap = -1;
  std::size_t after = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The gap after the last interval wraps round to the first one's start plus 360. For [10, 20]
    // and [100, 110] the gaps are 80 and 260, so the result runs from 10 to 110. A single interval
    // is its own neighbour.
    const double next_start = merged[(i + 1) % n].first + (i + 1 == n ? 360 : 0);
    const double gap = next_start - merged[i].second;
    if (gap > best_gap) {
      best_gap = gap;
      after = i;
    }
  }
  if (best_gap <= 0 || merged.front().second - merged.front().first >= 360) {
    out.west = -180;
    out.east = 180;
    return out;
  }
  // The covering interval starts where the widest gap ends and ends where that gap starts.
  out.west = Normal_Longitude(merged[(after + 1) % n].first);
  out.east = Normal_Longitude(merged[after].second);
  // Normalizing turns an end of 180 into -180; it is put back so that the interval does not read
  // as crossing the antimeridian.
  if (out.east == -180) out.east = 180;
  return out;
}

Bounds Ring_Bounds(const Geofence_Ring& ring) {
  return {ring.South(), ring.North(), ring.West(), ring.East()};
}

// A value whose sign says on which side of the edge's geodesic the point lies, measured
// from the end of the edge farther from `reference` (the angle there is well defined).
double Side_Of(const Ring_Edge& e, bool from_start, const Lat_Lon& p) {
  double metres = 0, azimuth = 0, unused = 0;
  if (from_start) {
    Wgs84().Inverse(e.lat1, e.lon1, p.latitude, p.longitude, metres, azimuth, unused);
    return std::sin(Math::AngDiff(e.azimuth, azimuth) * kDegree);
  }
  Wgs84().Inverse(e.lat2, e.lon2, p.latitude, p.longitude, metres, azimuth, unused);
  return -std::sin(Math::AngDiff(e.azimuth_2 + 180.0, azimuth) * kDegree);
}

// A root of f on [low, high] where f(low) and f(high) differ in sign (Illinois method).
template <class F>
double Root(F f, double low, double high, double f_low, double f_high) {
  int side = 0;
  double x = low;
  for (int i = 0; i < 60 && high - low > 1e-12; ++i) {
    // Where the chord between the two ends crosses zero: values -1 and 9 on [0, 1] give 0.1.
    x = (low * f_high - high * f_low) / (f_high - f_low);
    // Rounding, or an end whose value is already zero, can put the chord's crossing on an end;
    // halving the bracket still makes progress.
    if (!(x > low && x < high)) x = (low + high) / 2;
    const double fx = f(x);
    if (fx == 0) return x;
    if ((fx > 0) == (f_high > 0)) {
      high = x;
      f_high = fx;
      // The same end moved twice running, so the other one is stuck. Halving its stored value
      // pulls the next chord towards it.
      if (side == -1) f_low /= 2;
      side = -1;
    } else {
      low = x;
      f_low = fx;
      if (side == 1) f_high /= 2;
      side = 1;
    }
  }
  return x;
}

bool Overlaps_Band(const Ring_Edge& e, double south, double north) {
  return e.lat_max >= south && e.lat_min <= north;
}

// True when the edge's longitudes and the step's [lon, lon + span] may overlap.
bool Overlaps_Longitudes(const Ring_Edge& e, double lon, double span, double margin) {
  // Both intervals are measured in degrees from the step's start longitude, and a negative span
  // extends to the west.
  const double a_from = std::min(0.0, span) - margin, a_to = std::max(0.0, span) + margin;
  const double t = Normal_Longitude(e.lon1 - lon);
  const double b_from = t + std::min(0.0, e.span), b_to = t + std::max(0.0, e.span);
  // The same meridian can appear a full turn away. A step from 0 to -170 and an edge covering 175
  // to 195 meet only once the edge is shifted to -185 to -165.
  for (double shift : {-360.0, 0.0, 360.0})
    if (b_from + shift <= a_to && b_to + shift >= a_from) return true;
  return false;
}

// Adds at most one candidate cut, as a fraction of the step. Candidates may be mere touches;
// Crossings sorts these out afterwards.
void Edge_Crossings(const Ring_Edge& e, const Track_Step& step, const Lat_Lon& from,
                    const Lat_Lon& to, std::vector<double>& out) {
  if (e.kind == Ring_Edge::Pole_Step) return;
  const Lat_Lon middle = step.At(0.5);
  double to_start = 0, to_end = 0;
  Wgs84().Inverse(e.lat1, e.lon1, middle.latitude, middle.longitude, to_start);
  Wgs84().Inverse(e.lat2, e.lon2, middle.latitude, middle.longitude, to_end);
  // The reference end is chosen once, from the step's middle, and kept for both fixes and the root
  // search, so that their signs can be compared.
  const bool from_start = to_start >= to_end;
  auto side = [&](double fraction) { return Side_Of(e, from_start, step.At(fraction)); };
  const double s0 = Side_Of(e, from_start, from), s1 = Side_Of(e, from_start, to);
  if (s0 == 0 || s1 == 0 || (s0 > 0) != (s1 > 0)) {
    // A fix lying on the edge's geodesic is itself the cut, and no search is needed.
    double x = s0 == 0 ? 0.0 : s1 == 0 ? 1.0 : Root(side, 0.0, 1.0, s0, s1);
    const Lat_Lon p = step.At(x);
    double a = 0, b = 0;
    Wgs84().Inverse(e.lat1, e.lon1, p.latitude, p.longitude, a);
    Wgs84().Inverse(e.lat2, e.lon2, p.latitude, p.longitude, b);
    const double slack = 1e-6 + e.metres * 1e-12;
    // Side_Of knows only the whole geodesic, so the cut must also lie between the edge's ends. On
    // a 1000 m edge, a cut 300 m beyond the end is 1300 m from the start and is dropped.
    if (a <= e.metres + slack && b <= e.metres + slack) out.push_back(x);
  }
}

}  // namespace

Geofence_Shape Geofence_Shape::Circle(double latitude, double longitude, double metres) {
  Require_Position(latitude, longitude);
  // Written as a negated comparison so that NaN is refused along with zero and negative radii.
  if (!(metres > 0) || !std::isfinite(metres)) Raise(error_number::Invalid_Procedure_Call);
  Geofence_Shape s;
  s.circle_ = true;
  s.center_ = {latitude, Normal_Longitude(longitude)};
  s.radius_ = metres;
  // Area and length from a ring of 720 points on the circle.
  GeographicLib::PolygonArea ring(Wgs84());
  for (int i = 0; i < 720; ++i) {
    double lat = 0, lon = 0;
    Wgs84().Direct(latitude, longitude, i * 0.5, metres, lat, lon);
    ring.AddPoint(lat, lon);
  }
  double area = 0;
  ring.Compute(false, true, s.perimeter_, area);
  // Rising azimuths go round clockwise, which PolygonArea signs as negative.
  s.square_metres_ = std::fabs(area);
  double north = 0, south = 0, unused = 0;
  Wgs84().Direct(latitude, longitude, 0.0, metres, north, unused);
  Wgs84().Direct(latitude, longitude, 180.0, metres, south, unused);
  double to_north_pole = 0, to_south_pole = 0;
  Wgs84().Inverse(latitude, longitude, 90, longitude, to_north_pole);
  Wgs84().Inverse(latitude, longitude, -90, longitude, to_south_pole);
  // Past a pole the northernmost point comes down the other side. From latitude 89 with a 200 km
  // radius it lands near 89.2, although the circle holds the pole, so the band must extend to 90.
  s.bounds_.north = metres >= to_north_pole ? 90.0 : north;
  s.bounds_.south = metres >= to_south_pole ? -90.0 : south;
  const double extreme = std::max(std::fabs(s.bounds_.north), std::fabs(s.bounds_.south));
  // Degrees of longitude are shortest at the latitude farthest from the equator, so that one sets
  // the reach: 11,000 m up to latitude 60 gives 0.2 degrees. Close to a pole the circle is given
  // every longitude.
  const double reach = extreme < 89.9 ? metres / (110000.0 * std::cos(extreme * kDegree)) : 360;
  if (reach >= 180) {
    s.bounds_.west = -180;
    s.bounds_.east = 180;
  } else {
    s.bounds_.west = Normal_Longitude(s.center_.longitude - reach);
    s.bounds_.east = Normal_Longitude(s.center_.longitude + reach);
  }
  return s;
}

Geofence_Shape Geofence_Shape::Of_Polygons(std::vector<Geofence_Polygon> polygons) {
  if (polygons.empty()) Raise(error_number::Invalid_Procedure_Call);
  Geofence_Shape s;
  s.polygons_ = std::move(polygons);
  std::vector<Bounds> parts;
  for (const Geofence_Polygon& p : s.polygons_) {
    // Plain sums: holes take away area but add their length to the boundary, and polygons are
    // counted as if they did not overlap.
    s.square_metres_ += p.exterior.Square_Metres();
    s.perimeter_ += p.exterior.Perimeter_Metres();
    for (const Geofence_Ring& hole : p.holes) {
      s.square_metres_ -= hole.Square_Metres();
      s.perimeter_ += hole.Perimeter_Metres();
    }
    // Holes only remove ground, so the exteriors alone settle the bounds.
    parts.push_back(Ring_Bounds(p.exterior));
  }
  s.square_metres_ = std::max(0.0, s.square_metres_);
  s.bounds_ = Covering(parts);
  return s;
}

Place Geofence_Shape::Locate(double latitude, double longitude) const {
  if (circle_) {
    if (std::isnan(latitude) || std::isnan(longitude) || std::fabs(latitude) > 90)
      return Place::Outside;
    double metres = 0;
    Wgs84().Inverse(center_.latitude, center_.longitude, latitude, longitude, metres);
    if (metres < radius_) return Place::Inside;
    return metres == radius_ ? Place::Boundary : Place::Outside;
  }
  Place best = Place::Outside;
  for (const Geofence_Polygon& p : polygons_) {
    Place place = p.exterior.Locate(latitude, longitude);
    if (place == Place::Outside) continue;
    for (const Geofence_Ring& hole : p.holes) {
      const Place in_hole = hole.Locate(latitude, longitude);
      // Being inside a hole rules out this polygon only; a later polygon may still hold the point,
      // for example an island in a lake.
      if (in_hole == Place::Inside) {
        place = Place::Outside;
        break;
      }
      // The remaining holes are still tested, because one of them may contain the point.
      if (in_hole == Place::Boundary) place = Place::Boundary;
    }
    // Inside any polygon wins at once, while Boundary is only remembered, since a later polygon
    // may hold the point inside.
    if (place == Place::Inside) return place;
    if (place == Place::Boundary) best = place;
  }
  return best;
}

double Geofence_Shape::Distance_Within(double latitude, double longitude, double limit) const {
  if (circle_) {
    double metres = 0;
    Wgs84().Inverse(center_.latitude, center_.longitude, latitude, longitude, metres);
    // For a circle the distance is exact and ignores the limit, so it may exceed it.
    return std::fabs(metres - radius_);
  }
  double nearest = limit;
  for (const Geofence_Polygon& p : polygons_) {
    // The best distance so far becomes the next ring's limit, which lets that ring skip more
    // edges. When nothing is nearer, the caller's limit comes back.
    nearest = std::min(nearest, p.exterior.Distance_Within(latitude, longitude, nearest));
    for (const Geofence_Ring& hole : p.holes)
      nearest = std::min(nearest, hole.Distance_Within(latitude, longitude, nearest));
  }
  return nearest;
}

// Collects the fractions where the step may meet the boundary, then tests the stretches between
// them to see which really change the state. Results are in track order and alternate between
// entering and leaving.
std::vector<Boundary_Crossing> Geofence_Shape::Crossings(const Lat_Lon& from,
                                                         const Lat_Lon& to) const {
  std::vector<Boundary_Crossing> out;
  if (Empty()) return out;
  Track_Step step;
  double azimuth = 0, unused = 0;
  Wgs84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, step.metres, azimuth,
                  unused);
  const bool start_inside = Contains(from.latitude, from.longitude);
  const bool end_inside = Contains(to.latitude, to.longitude);
  if (step.metres == 0) return out;
  step.line =
      Wgs84().Line(from.latitude, from.longitude, azimuth,
                   GeodesicLine::LATITUDE | GeodesicLine::LONGITUDE | GeodesicLine::DISTANCE_IN);
  std::vector<double> cuts;
  if (circle_) {
    auto excess = [&](double fraction) {
      const Lat_Lon p = step.At(fraction);
      double metres = 0;
      Wgs84().Inverse(center_.latitude, center_.longitude, p.latitude, p.longitude, metres);
      return metres - radius_;
    };
    const double e0 = excess(0), e1 = excess(1);
    // A distance of exactly the radius counts with the inner side here. Differing sides mean a
    // single cut.
    if ((e0 > 0) != (e1 > 0)) {
      // A step cannot reach a circle farther away than its own length: with 100 m to travel and
      // 150 m to the circle, no search is needed.
      cuts.push_back(Root(excess, 0.0, 1.0, e0, e1));
    } else if (e0 > 0 && e0 < step.metres && e1 < step.metres) {
      // Both ends outside yet near enough: the nearest point of the step to the centre
      // splits it into two halves on which the distance only falls, then only rises.
      double lo = 0, hi = 1;
      // Each pass keeps two thirds of the range, so about 40 passes suffice.
      while (hi - lo > 1e-7) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (excess(m1) < excess(m2))
          hi = m2;
        else
          lo = m1;
      }
      const double foot = (lo + hi) / 2, ef = excess(foot);
      // The nearest point lies within the circle, so the step enters before it and leaves after
      // it, one root on each side.
      if (ef < 0) {
        cuts.push_back(Root(excess, 0.0, foot, e0, ef));
        cuts.push_back(Root(excess, foot, 1.0, ef, e1));
      }
    }
  } else {
    // A geodesic can bulge towards the pole beyond both its ends, but no point of it is more than
    // half its length from the nearer end. At 110,000 m per degree, a 22 km step gets a margin of
    // 0.1 degrees.
    const double lat_reach = step.metres / 220000.0 + 1e-7;
    const double south = std::min(from.latitude, to.latitude) - lat_reach;
    const double north = std::max(from.latitude, to.latitude) + lat_reach;
    const double span = Math::AngDiff(from.longitude, to.longitude);
    for (const Geofence_Polygon& p : polygons_) {
      auto visit = [&](const Geofence_Ring& ring) {
        // Edges out of reach are skipped cheaply. Near a pole the longitude test is left out, as a
        // short step can sweep many degrees there.
        for (const Ring_Edge& e : ring.Edges())
          if (Overlaps_Band(e, south, north) &&
              (std::fabs(north) > 89 || std::fabs(south) > 89 ||
               Overlaps_Longitudes(e, from.longitude, span, lat_reach * 4)))
            Edge_Crossings(e, step, from, to, cuts);
      };
      visit(p.exterior);
      for (const Geofence_Ring& hole : p.holes) visit(hole);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end(),
                         [](double a, double b) { return std::fabs(a - b) < 1e-12; }),
             cuts.end());
  // The state between cuts decides: a cut where it does not change (a touch, a vertex
  // found by both its edges) is no crossing.
  bool state = start_inside;
  double previous = 0;
  // One pass more than there are cuts: the last covers the stretch from the final cut to the end
  // of the step.
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const double next = i < cuts.size() ? cuts[i] : 1.0;
    if (next > previous) {
      // With cuts at 0.25 and 0.75 and both fixes outside, the middles 0.125, 0.5 and 0.875 test
      // outside, inside, outside, which gives an entry at 0.25 and an exit at 0.75.
      const Lat_Lon mid = step.At((previous + next) / 2);
      const bool inside = Contains(mid.latitude, mid.longitude);
      if (inside != state) out.push_back({previous, inside});
      state = inside;
    }
    previous = next;
  }
  // A fix on the boundary can differ from the stretch leading to it. Reporting that at 1.0 makes
  // the final state agree with Contains for the end fix, which is also where a following step
  // starts.
  if (end_inside != state) out.push_back({1.0, end_inside});
  return out;
}

}  // namespace morvek::detail
