// Writing geofence features as GeoJSON: exterior rings counter-clockwise, holes clockwise.

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>

#include "places/geojson.hpp"

namespace morvek::detail {
namespace {

// The shortest text that reads back as the same double. Negative zero is written as 0:
// a JSON reader takes "-0" for the integer 0, so the text would not read back as written.
void Append_Number(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value);
  out.append(buffer, result.ptr);
}

void Append_Ring(std::string& out, const Geofence_Ring& ring, bool counter_clockwise) {
  const std::vector<Lat_Lon>& v = ring.Vertices();
  const bool reverse = ring.Counter_Clockwise() != counter_clockwise;
  out += '[';
  for (std::size_t k = 0; k <= v.size(); ++k) {
    // Closed: the first position again at the end.
    const std::size_t i = k % v.size();
    const Lat_Lon& p = reverse ? v[(v.size() - i) % v.size()] : v[i];
    if (k > 0) out += ',';
    out += '[';
    Append_Number(out, p.longitude);
    out += ',';
    Append_Number(out, p.latitude);
    out += ']';
  }
  out += ']';
}

void Append_Polygon(std::string& out, const Geofence_Polygon& polygon) {
  out += '[';
  Append_Ring(out, polygon.exterior, true);
  for (const Geofence_Ring& hole : polygon.holes) {
    out += ',';
    Append_Ring(out, hole, false);
  }
  out += ']';
}

}  // namespace

std::string Write_GeoJSON_Geometry(const Geofence_Shape& shape) {
  std::string out;
  if (shape.Empty()) return "null";
  if (shape.Is_Circle()) {
    out = "{\"type\":\"Point\",\"coordinates\":[";
    Append_Number(out, shape.Center_Longitude());
    out += ',';
    Append_Number(out, shape.Center_Latitude());
    return out + "]}";
  }
  const auto& polygons = shape.Polygons();
  if (polygons.size() == 1) {
    out = "{\"type\":\"Polygon\",\"coordinates\":";
    Append_Polygon(out, polygons.front());
    return out + "}";
  }
  out = "{\"type\":\"MultiPolygon\",\"coordinates\":[";
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    if (i > 0) out += ',';
    Append_Polygon(out, polygons[i]);
  }
  return out + "]}";
}

std::string Write_GeoJSON_Feature(const Geofence_Feature& feature) {
  nlohmann::json properties = nlohmann::json::parse(feature.properties, nullptr, false);
  if (!properties.is_object()) properties = nlohmann::json::object();
  properties["name"] = feature.name;
  if (feature.shape.Is_Circle()) properties["radius"] = feature.shape.Radius_Metres();
  return "{\"type\":\"Feature\",\"properties\":" + properties.dump() +
         ",\"geometry\":" + Write_GeoJSON_Geometry(feature.shape) + "}";
}

}  // namespace morvek::detail
