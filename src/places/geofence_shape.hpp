#pragma once
// The geometry of a geofence region: a geodesic circle, or polygons with holes (a
// multipolygon when there are several). A region includes its boundary: a point on an
// outer ring or on a hole's ring is inside. Built once, then read only.

#include <vector>

#include "places/geofence_ring.hpp"

namespace morvek::detail {

struct Geofence_Polygon {
  Geofence_Ring exterior;
  std::vector<Geofence_Ring> holes;
};

// Where a track between two fixes crosses a region's boundary: the fraction of the way
// (0 to 1, along the geodesic from the first fix) and whether it goes in.
struct Boundary_Crossing {
  double fraction;
  bool entering;
};

struct Bounds {
  double south = 0, north = 0;  // degrees of latitude
  double west = 0, east = 0;    // degrees of longitude; west > east across the antimeridian
};

class Geofence_Shape {
 public:
  // An empty shape: it holds no point.
  Geofence_Shape() = default;
  // A geodesic circle: the points within `metres` (> 0, finite) of the centre. Invalid
  // procedure call (5) otherwise, or for a centre that is no position.
  static Geofence_Shape Circle(double latitude, double longitude, double metres);
  // Invalid procedure call (5) for an empty list.
  static Geofence_Shape Of_Polygons(std::vector<Geofence_Polygon> polygons);

  bool Empty() const noexcept { return !circle_ && polygons_.empty(); }
  bool Is_Circle() const noexcept { return circle_; }
  double Center_Latitude() const noexcept { return center_.latitude; }
  double Center_Longitude() const noexcept { return center_.longitude; }
  double Radius_Metres() const noexcept { return radius_; }
  const std::vector<Geofence_Polygon>& Polygons() const noexcept { return polygons_; }

  Place Locate(double latitude, double longitude) const;
  bool Contains(double latitude, double longitude) const {
    return Locate(latitude, longitude) != Place::Outside;
  }
  // Metres to the nearest boundary point when nearer than `limit`, else a value >= limit.
  double Distance_Within(double latitude, double longitude, double limit) const;
  // The crossings of the geodesic from `from` to `to`, in order along it; the state
  // between them alternates, starting from whether `from` is contained.
  std::vector<Boundary_Crossing> Crossings(const Lat_Lon& from, const Lat_Lon& to) const;

  double Square_Metres() const noexcept { return square_metres_; }
  double Perimeter_Metres() const noexcept { return perimeter_; }
  const Bounds& Extent() const noexcept { return bounds_; }

 private:
  bool circle_ = false;
  Lat_Lon center_{0, 0};
  double radius_ = 0;
  std::vector<Geofence_Polygon> polygons_;
  double square_metres_ = 0, perimeter_ = 0;
  Bounds bounds_;
};

}  // namespace morvek::detail
