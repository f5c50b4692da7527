// Geofence_Ring: edges on the cylinder, the inside by area, containment by meridian
// crossings, distance to the ring.

#include "places/geofence_ring.hpp"

#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Math.hpp>
#include <algorithm>
#include <cmath>

#include "geodesy/wgs84.hpp"
#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;
using GeographicLib::Math;

const double kDegree = Math::pi() / 180.0;
// Widening of an edge's latitude band: the band is computed, not solved for.
constexpr double kBandMargin = 1e-9;

[[noreturn]] void Refuse(const char* why) {
  throw Error(error_number::Invalid_Procedure_Call, "Geofence_Region", why);
}

bool At_Pole(const Lat_Lon& v) { return v.latitude == 90.0 || v.latitude == -90.0; }

bool Same(const Lat_Lon& a, const Lat_Lon& b) {
  if (At_Pole(a) || At_Pole(b)) return a.latitude == b.latitude;
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

Ring_Edge Meridian(double longitude, double lat1, double lat2) {
  Ring_Edge e{};
  e.kind = Ring_Edge::Meridian;
  e.lat1 = lat1;
  e.lat2 = lat2;
  e.lon1 = e.lon2 = longitude;
  e.span = 0;
  e.lat_min = std::min(lat1, lat2);
  e.lat_max = std::max(lat1, lat2);
  e.azimuth = e.azimuth_2 = lat2 >= lat1 ? 0.0 : 180.0;
  Wgs84().Inverse(lat1, longitude, lat2, longitude, e.metres);
  return e;
}

// The reduced latitude's cosine: a parallel at this latitude has radius a * cos(beta).
double Cos_Reduced_Latitude(double latitude) {
  const double t = (1.0 - Wgs84().Flattening()) * std::tan(latitude * kDegree);
  return 1.0 / std::sqrt(1.0 + t * t);
}

// Latitude of the northernmost point of the full geodesic leaving `latitude` at `azimuth`.
double Vertex_Latitude(double latitude, double azimuth) {
  const double f = Wgs84().Flattening();
  const double beta = std::atan((1.0 - f) * std::tan(latitude * kDegree));
  const double sin_alpha0 = std::fabs(std::sin(azimuth * kDegree) * std::cos(beta));
  const double beta0 = std::acos(std::min(1.0, sin_alpha0));
  return std::atan(std::tan(beta0) / (1.0 - f)) / kDegree;
}

Ring_Edge Geodesic_Edge(const Lat_Lon& a, const Lat_Lon& b, double span) {
  Ring_Edge e{};
  e.kind = Ring_Edge::Geodesic;
  e.lat1 = a.latitude;
  e.lon1 = a.longitude;
  e.lat2 = b.latitude;
  e.lon2 = b.longitude;
  e.span = span;
  double m12 = 0, M12 = 0, M21 = 0, S12 = 0;
  Wgs84().GenInverse(a.latitude, a.longitude, b.latitude, b.longitude,
                     Geodesic::DISTANCE | Geodesic::AZIMUTH | Geodesic::AREA, e.metres, e.azimuth,
                     e.azimuth_2, m12, M12, M21, S12);
  // GeographicLib counts S12 clockwise; the ring counts counter-clockwise.
  e.area = -S12;
  e.lat_min = std::min(a.latitude, b.latitude);
  e.lat_max = std::max(a.latitude, b.latitude);
  const double c1 = std::cos(e.azimuth * kDegree), c2 = std::cos(e.azimuth_2 * kDegree);
  // Heading north at the start and south at the end: the edge passes its northern vertex.
  if (c1 > 0 && c2 < 0) e.lat_max = Vertex_Latitude(a.latitude, e.azimuth);
  if (c1 < 0 && c2 > 0) e.lat_min = -Vertex_Latitude(a.latitude, e.azimuth);
  e.lat_min -= kBandMargin;
  e.lat_max += kBandMargin;
  return e;
}

double Wrapped(double degrees) { return Normal_Longitude(degrees); }

}  // namespace

Geofence_Ring::Geofence_Ring(const std::vector<Lat_Lon>& vertices) {
  for (const Lat_Lon& v : vertices) {
    if (!(v.latitude >= -90 && v.latitude <= 90) || !std::isfinite(v.longitude))
      Refuse("a position needs a latitude from -90 to 90 and a finite longitude");
    if (!vertices_.empty() && Same(vertices_.back(), v) &&
        vertices_.back().longitude == v.longitude)
      continue;
    vertices_.push_back(v);
  }
  if (vertices_.size() > 1 && Same(vertices_.front(), vertices_.back()) &&
      vertices_.front().longitude == vertices_.back().longitude)
    vertices_.pop_back();
  // Three distinct positions are enough to look for: each vertex is compared with the
  // distinct ones found so far only. By coordinates: pole vertices of other longitudes
  // mark where the ring meets the pole.
  Lat_Lon found[3];
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < vertices_.size() && distinct < 3; ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < distinct && !seen; ++j)
      seen = vertices_[i].latitude == found[j].latitude &&
             Wrapped(vertices_[i].longitude) == Wrapped(found[j].longitude);
    if (!seen) found[distinct++] = vertices_[i];
  }
  if (distinct < 3) Refuse("a ring needs at least three distinct positions");
  for (std::size_t i = 0; i < vertices_.size(); ++i)
    Add_Edges(vertices_[i], vertices_[(i + 1) % vertices_.size()]);
  Add_Pole_Steps();
  Settle_Inside();
  Settle_Bounds();
}

void Geofence_Ring::Add_Edges(const Lat_Lon& given_a, const Lat_Lon& given_b) {
  const Lat_Lon a{given_a.latitude, Wrapped(given_a.longitude)};
  const Lat_Lon b{given_b.latitude, Wrapped(given_b.longitude)};
  const bool pole_a = At_Pole(a), pole_b = At_Pole(b);
  if (pole_a && pole_b) {
    if (a.latitude == b.latitude) return;  // still at the same pole
    // From one pole to the other: a meridian, which the two vertices must agree on.
    if (a.longitude != b.longitude)
      Refuse("an edge from one pole to the other must keep its longitude");
    edges_.push_back(Meridian(a.longitude, a.latitude, b.latitude));
    return;
  }
  if (pole_a) {
    edges_.push_back(Meridian(b.longitude, a.latitude, b.latitude));
    return;
  }
  if (pole_b) {
    edges_.push_back(Meridian(a.longitude, a.latitude, b.latitude));
    return;
  }
  if (Same(a, b)) return;
  const double span = Math::AngDiff(a.longitude, b.longitude);
  if (std::fabs(span) == 180.0) {
    // Half-way round: the geodesic is the meridian over the nearer pole.
    const double sum = a.latitude + b.latitude;
    if (sum == 0) Refuse("an edge joins antipodal positions (no single geodesic)");
    const double pole = sum > 0 ? 90.0 : -90.0;
    edges_.push_back(Meridian(a.longitude, a.latitude, pole));
    edges_.push_back(Meridian(b.longitude, pole, b.latitude));
    return;
  }
  if (span == 0) {
    edges_.push_back(Meridian(a.longitude, a.latitude, b.latitude));
    return;
  }
  edges_.push_back(Geodesic_Edge(a, b, span));
}

void Geofence_Ring::Add_Pole_Steps() {
  std::vector<Ring_Edge> out;
  out.reserve(edges_.size() + 2);
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    const Ring_Edge& e = edges_[i];
    out.push_back(e);
    const Ring_Edge& next = edges_[(i + 1) % edges_.size()];
    const bool arrives = e.kind == Ring_Edge::Meridian && std::fabs(e.lat2) == 90.0;
    if (!arrives || next.lat1 != e.lat2 || next.lon1 == e.lon2) continue;
    Ring_Edge step{};
    step.kind = Ring_Edge::Pole_Step;
    step.lat1 = step.lat2 = e.lat2;
    step.lon1 = e.lon2;
    step.lon2 = next.lon1;
    step.span = Math::AngDiff(step.lon1, step.lon2);
    step.lat_min = step.lat_max = e.lat2;
    // The area between a step along a pole's circle and the equator.
    const double lune = step.span / 360.0 * Wgs84().EllipsoidArea() / 2.0;
    step.area = step.lat1 > 0 ? -lune : lune;
    out.push_back(step);
  }
  edges_.swap(out);
}

void Geofence_Ring::Settle_Inside() {
  const double total = Wgs84().EllipsoidArea();
  double area = 0, turn = 0, magnitude = 0;
  for (const Ring_Edge& e : edges_) {
    perimeter_ += e.metres;
    turn += e.span;
    area += e.area;
    magnitude += std::fabs(e.area);
  }
  winding_ = static_cast<int>(std::lround(turn / 360.0));
  if (winding_ < -1 || winding_ > 1) Refuse("the ring winds around the Earth more than once");
  // Which side is the smaller must be plain: not when the ring encloses nothing (all on
  // one geodesic) or cuts the Earth in halves (the equator).
  const double poleless = std::fabs(area);
  const double north_side = total / 2.0 + (winding_ > 0 ? area : -area);
  const double smaller = winding_ == 0 ? std::min(poleless, total - poleless)
                                       : std::min(north_side, total - north_side);
  // Each edge's area (to the equator) is exact to about 1e-15 of itself, so a sum below
  // 1e-13 of their magnitudes is rounding, not area: a ring whose edges retrace each other
  // would otherwise take a side (and a winding) from the noise.
  if (smaller < std::max(1e-6, 1e-13 * magnitude)) Refuse("the ring encloses no area");
  if (std::fabs(smaller - total / 2.0) < 1e-9 * total)
    Refuse("the ring cuts the Earth in halves: neither side is the smaller");
  if (winding_ == 0) {
    // Both poles on one side: the side without them has |area|, on the left when positive.
    const bool poleless_inside = std::fabs(area) <= total / 2.0;
    top_inside_ = !poleless_inside;
    counter_clockwise_ = (area > 0) == poleless_inside;
    square_metres_ = poleless_inside ? std::fabs(area) : total - std::fabs(area);
  } else {
    // Around the Earth: the north side's area follows from the sum and the direction.
    top_inside_ = north_side <= total / 2.0;
    counter_clockwise_ = winding_ > 0 ? top_inside_ : !top_inside_;
    square_metres_ = top_inside_ ? north_side : total - north_side;
  }
}

bool Geofence_Ring::Holds_North_Pole() const noexcept {
  for (const Ring_Edge& e : edges_)
    if (e.lat_max >= 90.0 && e.kind != Ring_Edge::Geodesic) return true;
  return top_inside_;
}

bool Geofence_Ring::Holds_South_Pole() const noexcept {
  for (const Ring_Edge& e : edges_)
    if (e.lat_min <= -90.0 && e.kind != Ring_Edge::Geodesic) return true;
  return winding_ == 0 ? top_inside_ : !top_inside_;
}

void Geofence_Ring::Settle_Bounds() {
  south_ = 90;
  north_ = -90;
  for (const Ring_Edge& e : edges_) {
    south_ = std::min(south_, std::max(-90.0, e.lat_min));
    north_ = std::max(north_, std::min(90.0, e.lat_max));
  }
  const bool north_pole = Holds_North_Pole(), south_pole = Holds_South_Pole();
  if (north_pole) north_ = 90;
  if (south_pole) south_ = -90;
  if (north_pole || south_pole || winding_ != 0) {
    west_ = -180;
    east_ = 180;
    return;
  }
  double at = 0, low = 0, high = 0;
  for (const Ring_Edge& e : edges_) {
    at += e.span;
    low = std::min(low, at);
    high = std::max(high, at);
  }
  if (high - low >= 360.0) {
    west_ = -180;
    east_ = 180;
    return;
  }
  west_ = Wrapped(edges_.front().lon1 + low);
  east_ = Wrapped(edges_.front().lon1 + high);
  if (high - low > 0 && east_ == -180.0) east_ = 180.0;
}

Place Geofence_Ring::Locate(double latitude, double given_longitude) const {
  if (std::isnan(latitude) || std::isnan(given_longitude)) return Place::Outside;
  const double longitude = Wrapped(given_longitude);
  if (std::fabs(latitude) == 90.0) {
    for (const Ring_Edge& e : edges_)
      if (e.kind != Ring_Edge::Geodesic && (e.lat1 == latitude || e.lat2 == latitude))
        return Place::Boundary;
    const bool inside = latitude > 0 || winding_ == 0 ? top_inside_ : !top_inside_;
    return inside ? Place::Inside : Place::Outside;
  }
  for (const Lat_Lon& v : vertices_)
    if (v.latitude == latitude && Wrapped(v.longitude) == longitude) return Place::Boundary;
  unsigned crossings = 0;
  for (const Ring_Edge& e : edges_) {
    if (e.kind == Ring_Edge::Meridian) {
      if (e.lon1 == longitude && latitude >= e.lat_min && latitude <= e.lat_max)
        return Place::Boundary;
      continue;
    }
    const double t1 = Wrapped(e.lon1 - longitude), t2 = Wrapped(e.lon2 - longitude);
    const bool east1 = t1 >= 0, east2 = t2 >= 0;
    if (east1 == east2) continue;
    // The side changes either here or half-way round; the span's sign says which.
    if (e.span > 0 ? east1 : !east1) continue;
    if (e.kind == Ring_Edge::Pole_Step) {
      if (e.lat1 > 0) ++crossings;
      continue;
    }
    if (latitude < e.lat_min) {
      ++crossings;
      continue;
    }
    if (latitude > e.lat_max) continue;
    const double crossing = t1 == 0 ? e.lat1 : t2 == 0 ? e.lat2 : Edge_Latitude_At(e, -t1);
    if (std::fabs(crossing - latitude) <= Boundary_Tolerance_Degrees) return Place::Boundary;
    if (crossing > latitude) ++crossings;
  }
  const bool inside = top_inside_ != ((crossings & 1u) != 0);
  return inside ? Place::Inside : Place::Outside;
}

double Geofence_Ring::Distance_Within(double latitude, double longitude, double limit) const {
  // Metres per degree of latitude exceed 110,000 everywhere; of longitude, 110,000 times
  // the cosine of the latitude.
  const double lat_reach = limit / 110000.0;
  double nearest = limit;
  for (const Ring_Edge& e : edges_) {
    if (latitude < e.lat_min - lat_reach || latitude > e.lat_max + lat_reach) continue;
    if (e.kind == Ring_Edge::Pole_Step) {
      double metres = 0;
      Wgs84().Inverse(latitude, longitude, e.lat1, 0, metres);
      nearest = std::min(nearest, metres);
      continue;
    }
    const double extreme = std::max(std::fabs(e.lat_min), std::fabs(e.lat_max)) + lat_reach;
    if (extreme < 89.0) {
      const double lon_reach = lat_reach / std::cos(extreme * kDegree);
      const double t = Wrapped(longitude - e.lon1);
      const double from = std::min(0.0, e.span) - lon_reach;
      const double to = std::max(0.0, e.span) + lon_reach;
      if (t < from || t > to) continue;
    }
    nearest = std::min(nearest, Edge_Distance(e, latitude, longitude));
  }
  return nearest;
}

double Edge_Latitude_At(const Ring_Edge& edge, double offset) {
  const GeodesicLine line = Wgs84().Line(edge.lat1, edge.lon1, edge.azimuth,
                                         GeodesicLine::LATITUDE | GeodesicLine::LONGITUDE |
                                             GeodesicLine::AZIMUTH | GeodesicLine::DISTANCE_IN);
  const double radius = Wgs84().EquatorialRadius();
  const bool eastward = edge.span > 0;
  double low = 0, high = edge.metres;
  double s = edge.metres * (offset / edge.span);
  double latitude = edge.lat1;
  for (int i = 0; i < 64; ++i) {
    double lon = 0, azimuth = 0, s12 = 0, m12 = 0, M12 = 0, M21 = 0, S12 = 0;
    line.GenPosition(false, s,
                     GeodesicLine::LATITUDE | GeodesicLine::LONGITUDE | GeodesicLine::AZIMUTH |
                         GeodesicLine::LONG_UNROLL,
                     latitude, lon, azimuth, s12, m12, M12, M21, S12);
    const double miss = (lon - edge.lon1) - offset;
    if (std::fabs(miss) < 1e-13) break;
    if ((miss < 0) == eastward)
      low = s;
    else
      high = s;
    if (high - low < 1e-9) break;
    // Longitude changes at sin(azimuth) / (a cos(beta)) radians per metre.
    const double rate = std::sin(azimuth * kDegree) / (radius * Cos_Reduced_Latitude(latitude));
    double next = rate != 0 ? s - miss * kDegree / rate : (low + high) / 2;
    if (!(next > low && next < high)) next = (low + high) / 2;
    s = next;
  }
  return latitude;
}

double Edge_Distance(const Ring_Edge& edge, double latitude, double longitude) {
  double to_point = 0, azimuth_to_point = 0, unused = 0;
  Wgs84().Inverse(edge.lat1, edge.lon1, latitude, longitude, to_point, azimuth_to_point, unused);
  const GeodesicLine line = Wgs84().Line(edge.lat1, edge.lon1, edge.azimuth,
                                         GeodesicLine::LATITUDE | GeodesicLine::LONGITUDE |
                                             GeodesicLine::AZIMUTH | GeodesicLine::DISTANCE_IN);
  auto clamp = [&](double s) { return std::clamp(s, 0.0, edge.metres); };
  // The foot of the perpendicular: move along the edge by the distance's component along
  // it until the geodesic to the point meets the edge at a right angle.
  double s = clamp(to_point * std::cos((azimuth_to_point - edge.azimuth) * kDegree));
  double metres = to_point;
  for (int i = 0; i < 12; ++i) {
    double q_lat = 0, q_lon = 0, q_azimuth = 0;
    line.Position(s, q_lat, q_lon, q_azimuth);
    double azimuth_q = 0;
    Wgs84().Inverse(q_lat, q_lon, latitude, longitude, metres, azimuth_q, unused);
    const double next = clamp(s + metres * std::cos((azimuth_q - q_azimuth) * kDegree));
    if (std::fabs(next - s) < 1e-4) {
      s = next;
      break;
    }
    s = next;
  }
  double q_lat = 0, q_lon = 0;
  line.Position(s, q_lat, q_lon);
  Wgs84().Inverse(q_lat, q_lon, latitude, longitude, metres);
  return std::min(metres, to_point);
}

}  // namespace morvek::detail
