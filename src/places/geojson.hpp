#pragma once
// GeoJSON (RFC 7946) in and out for geofence regions.
//
// Read: a FeatureCollection, a Feature or a bare geometry. Polygon and MultiPolygon
// geometries give polygons (the first ring of each is its exterior, the others holes;
// rings of either winding, closed or not; a third coordinate is ignored); a Point with a
// positive "radius" property (metres) gives a geodesic circle; a null geometry gives an
// empty region. A feature's name is its "name" property (else its "id", else ""); its
// other properties are kept. Anything else (other geometry types, a position outside
// [-90, 90] of latitude, text that is not JSON, nesting deeper than 64, more than 64 MiB)
// raises Invalid procedure call (5) with a description that says where.
// Written: exterior rings counter-clockwise and holes clockwise, longitudes as read.

#include <string>
#include <string_view>
#include <vector>

#include "places/geofence_shape.hpp"

namespace morvek::detail {

struct Geofence_Feature {
  std::string name;
  std::string properties = "{}";  // the feature's properties object, as JSON text
  Geofence_Shape shape;
};

inline constexpr std::size_t Max_GeoJSON_Bytes = 64u << 20;

std::vector<Geofence_Feature> Read_GeoJSON(std::string_view text);

// One Feature object; `properties` gets "name" set to `name` (and "radius" for a circle).
std::string Write_GeoJSON_Feature(const Geofence_Feature& feature);
// The geometry object alone ("null" for an empty shape).
std::string Write_GeoJSON_Geometry(const Geofence_Shape& shape);

}  // namespace morvek::detail
