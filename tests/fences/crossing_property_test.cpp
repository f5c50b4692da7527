// Property test: random star-shaped regions (some with a hole, some across the
// antimeridian) and random walks through them, against a reference written here from
// first principles on the plane of longitude and latitude: the even-odd rule for
// containment and segment intersections for the crossings. Over a few kilometres a
// geodesic edge departs from the straight line of the plane by a few 1e-6 degrees at
// most, so points and crossings nearer than 1e-5 degrees to the boundary (or to each
// other) are left out of the comparison. A crossing's time is its share of the step's length (the
// monitor travels each step at constant speed); times agree within 1e-3 of a step (a
// straight line of the plane is no geodesic either), plus what the edge's departure from
// the straight line moves a crossing that meets it at a shallow angle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "morvek/geodesy.hpp"
#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"

namespace morvek {
namespace {

struct P {
  double x, y;  // longitude (unwrapped around the centre), latitude: degrees
};
using Ring = std::vector<P>;

double Cross(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool Even_Odd(const Ring& ring, P p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
        p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
      in = !in;
  return in;
}

double Segment_Distance(P a, P b, P p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

struct Cut {
  double t;       // parameter along a-b
  double sine;    // of the angle between a-b and the edge
  double edge_x;  // the edge's extent in longitude
  bool operator<(const Cut& o) const { return t < o.t; }
};

// Where a-b crosses the ring's edges.
void Intersections(const Ring& ring, P a, P b, std::vector<Cut>& out) {
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const P c = ring[j], d = ring[i];
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
      out.push_back({d1 / (d1 - d2),
                     std::fabs(d3 - d4) /
                         (std::hypot(d.x - c.x, d.y - c.y) * std::hypot(b.x - a.x, b.y - a.y)),
                     std::fabs(d.x - c.x)});
  }
}

struct World {
  double lat0, lon0;
  Ring outer, hole;  // hole empty when none
  bool Inside(P p) const { return Even_Odd(outer, p) && (hole.empty() || !Even_Odd(hole, p)); }
  double Boundary_Distance(P p) const {
    double best = 1e9;
    for (const Ring* r : {&outer, &hole})
      for (std::size_t i = 0, j = r->size() - 1; i < r->size(); j = i++)
        best = std::min(best, Segment_Distance((*r)[j], (*r)[i], p));
    return best;
  }
  std::string Ring_Json(const Ring& r) const {
    std::string out = "[";
    for (std::size_t k = 0; k <= r.size(); ++k) {
      const P& p = r[k % r.size()];
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "%s[%.12f,%.12f]", k ? "," : "", lon0 + p.x, lat0 + p.y);
      out += buffer;
    }
    return out + "]";
  }
  std::string GeoJSON() const {
    return R"({"type":"Polygon","coordinates":[)" + Ring_Json(outer) +
           (hole.empty() ? "" : "," + Ring_Json(hole)) + "]}";
  }
};

Ring Star(std::mt19937& random, double radius, double lat0) {
  std::uniform_int_distribution<int> count(5, 12);
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = count(random);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double angle = (i + 0.8 * unit(random)) * 2 * M_PI / n;
    const double r = radius * (0.4 + 0.6 * unit(random));
    ring.push_back({r * std::cos(angle) / std::cos(lat0 * M_PI / 180), r * std::sin(angle)});
  }
  if (unit(random) < 0.5) std::reverse(ring.begin(), ring.end());  // either winding
  return ring;
}

constexpr double kNear = 1e-5;  // degrees

TEST(Geofence_Property, Containment_And_Crossings_Agree_With_The_Plane) {
  std::mt19937 random(20240518);
  std::uniform_real_distribution<double> unit(0, 1);
  int compared_points = 0, compared_events = 0;
  for (int trial = 0; trial < 400; ++trial) {
    World w;
    w.lat0 = -70 + 140 * unit(random);
    w.lon0 = trial % 5 == 0 ? 179.99 + 0.02 * unit(random) : -180 + 360 * unit(random);
    const double radius = 0.002 + 0.02 * unit(random);  // about 200 m to 2.4 km
    w.outer = Star(random, radius, w.lat0);
    if (trial % 3 == 0) {
      for (P p : Star(random, radius * 0.25, w.lat0)) w.hole.push_back(p);
    }
    auto region = Geofence_Region::Create();
    region->Load_From_GeoJSON(w.GeoJSON());
    SCOPED_TRACE(w.GeoJSON());

    for (int k = 0; k < 100; ++k) {
      const P p{(2 * unit(random) - 1) * 1.2 * radius / std::cos(w.lat0 * M_PI / 180),
                (2 * unit(random) - 1) * 1.2 * radius};
      if (w.Boundary_Distance(p) < kNear) continue;
      ++compared_points;
      ASSERT_EQ(region->Contains(w.lat0 + p.y, w.lon0 + p.x), w.Inside(p))
          << "at " << w.lat0 + p.y << ", " << w.lon0 + p.x;
    }

    // A walk of 1 s steps from outside across the region and about.
    std::vector<P> walk{
        {-1.5 * radius / std::cos(w.lat0 * M_PI / 180), 0.3 * radius * unit(random)}};
    for (int k = 0; k < 40; ++k) {
      const P& last = walk.back();
      const double heading = std::atan2(-last.y, -last.x) + (unit(random) - 0.5) * 2.5;
      const double step = radius * (0.05 + 0.4 * unit(random));
      walk.push_back({last.x + step * std::cos(heading) / std::cos(w.lat0 * M_PI / 180),
                      last.y + step * std::sin(heading)});
    }
    struct Expected {
      bool enter;
      double seconds;
      double tolerance;  // seconds
    };
    std::vector<Expected> expected;
    bool degenerate = w.Boundary_Distance(walk[0]) < kNear;
    bool state = w.Inside(walk[0]);
    if (state) expected.push_back({true, 0, 1e-9});
    for (std::size_t k = 1; k < walk.size() && !degenerate; ++k) {
      std::vector<Cut> cuts;
      Intersections(w.outer, walk[k - 1], walk[k], cuts);
      if (!w.hole.empty()) Intersections(w.hole, walk[k - 1], walk[k], cuts);
      std::sort(cuts.begin(), cuts.end());
      const double length = std::hypot(walk[k].x - walk[k - 1].x, walk[k].y - walk[k - 1].y);
      for (std::size_t c = 0; c < cuts.size(); ++c) {
        const bool close_to_next =
            c + 1 < cuts.size() && (cuts[c + 1].t - cuts[c].t) * length < kNear;
        if (close_to_next) degenerate = true;
        state = !state;
        // The monitor moves along the step at constant speed: the time of a crossing is
        // its share of the step's length.
        const P a = walk[k - 1], b = walk[k];
        const P x{a.x + cuts[c].t * (b.x - a.x), a.y + cuts[c].t * (b.y - a.y)};
        const double part =
            geodesy::Geodesic_Inverse(w.lat0 + a.y, w.lon0 + a.x, w.lat0 + x.y, w.lon0 + x.x)
                .metres;
        const double whole =
            geodesy::Geodesic_Inverse(w.lat0 + a.y, w.lon0 + a.x, w.lat0 + b.y, w.lon0 + b.x)
                .metres;
        // A geodesic departs from the straight line of the plane by about
        // (extent in longitude)^2 * pi / 180 / 8 * |sin(lat) cos(lat)| degrees of latitude
        // (taken here ten times over): along a step that meets the edge at a shallow
        // angle the crossing moves by that over the sine.
        const double lat = w.lat0 * M_PI / 180;
        const double bow = 1e-8 + 0.02 * std::fabs(std::sin(lat) * std::cos(lat)) *
                                      (cuts[c].edge_x * cuts[c].edge_x + (b.x - a.x) * (b.x - a.x));
        expected.push_back(
            {state, double(k - 1) + part / whole, 1e-3 + bow / (cuts[c].sine * length)});
      }
      if (w.Boundary_Distance(walk[k]) < kNear) degenerate = true;
    }
    if (degenerate) continue;
    auto monitor = Geofence_Monitor::Create();
    monitor->Add_Region(region);
    std::vector<Geofence_Event> events;
    for (std::size_t k = 0; k < walk.size(); ++k)
      for (const Geofence_Event& e : monitor->Check(
               {45000.0 + k / 86400.0, w.lat0 + walk[k].y, w.lon0 + walk[k].x, {}, {}, {}},
               "walker"))
        events.push_back(e);
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind == Geofence_Enter, expected[i].enter) << i;
      EXPECT_NEAR((events[i].time - 45000.0) * 86400.0, expected[i].seconds, expected[i].tolerance)
          << i;
      ++compared_events;
    }
  }
  // The comparison covered enough to mean something.
  EXPECT_GT(compared_points, 30000);
  EXPECT_GT(compared_events, 800);
}

}  // namespace
}  // namespace morvek
