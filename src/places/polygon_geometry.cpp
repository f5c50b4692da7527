// Point-in-polygon and shoelace area on the latitude/longitude grid.

#include "places/polygon_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geodesy/conversions.hpp"

namespace morvek::detail {
namespace {

// True when p lies on the closed segment a-b (exactly collinear and within its box).
bool On_Segment(const Grid_Vertex& a, const Grid_Vertex& b, double latitude, double longitude) {
  const double cross = (b.longitude - a.longitude) * (latitude - a.latitude) -
                       (b.latitude - a.latitude) * (longitude - a.longitude);
  if (cross != 0.0) return false;
  return longitude >= std::min(a.longitude, b.longitude) &&
         longitude <= std::max(a.longitude, b.longitude) &&
         latitude >= std::min(a.latitude, b.latitude) &&
         latitude <= std::max(a.latitude, b.latitude);
}

}  // namespace

bool Strictly_Inside(const std::vector<Grid_Vertex>& polygon, double latitude, double longitude) {
  const std::size_t n = polygon.size();
  if (n < 3 || std::isnan(latitude) || std::isnan(longitude)) return false;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Grid_Vertex& a = polygon[j];
    const Grid_Vertex& b = polygon[i];
    if (On_Segment(a, b, latitude, longitude)) return false;
    // Count crossings of a ray running east from the point; the half-open test on the
    // latitudes counts a vertex the ray passes through exactly once.
    if ((a.latitude > latitude) != (b.latitude > latitude)) {
      const double crossing = a.longitude + (latitude - a.latitude) * (b.longitude - a.longitude) /
                                                (b.latitude - a.latitude);
      if (longitude < crossing) inside = !inside;
    }
  }
  return inside;
}

double Scaled_Grid_Area(const std::vector<Grid_Vertex>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return 0.0;
  double latitude_sum = 0.0;
  for (const Grid_Vertex& v : polygon) latitude_sum += v.latitude;
  const double mean_latitude = latitude_sum / static_cast<double>(n);
  const double scale = std::cos(mean_latitude * static_cast<double>(Pi_32) / 180.0);
  const Grid_Vertex& origin = polygon[0];
  double twice_area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Grid_Vertex& a = polygon[i];
    const Grid_Vertex& b = polygon[(i + 1) % n];
    const double ax = (a.longitude - origin.longitude) * scale;
    const double ay = a.latitude - origin.latitude;
    const double bx = (b.longitude - origin.longitude) * scale;
    const double by = b.latitude - origin.latitude;
    twice_area += ax * by - bx * ay;
  }
  return std::fabs(twice_area) / 2.0;
}

}  // namespace morvek::detail
