// Reading GeoJSON into geofence features, over nlohmann/json's parser.

#include <nlohmann/json.hpp>
#include <string>

#include "morvek/error.hpp"
#include "places/geojson.hpp"

namespace morvek::detail {
namespace {

using nlohmann::json;

// Turns GeoJSON text into named shapes in two stages: the whole text is parsed into a document,
// which is then walked from collection to feature, geometry, polygon, ring and position. Each
// level hands down a `where` string that grows on the way, so an error can name its place, such
// as: feature 2 ("Depot"), polygon 1, ring 2. Rejections made here go through Refuse, which
// throws, so the caller gets the complete list or none of it.
constexpr int kMaxDepth = 64;

// [[noreturn]] is relied on: Member dereferences its iterator right after the check, and Ring_Of
// and Shape_Of end in a Refuse with no return after it. With an empty `where` the text is just the
// prefix and the reason.
[[noreturn]] void Refuse(const std::string& where, const std::string& why) {
  throw Error(error_number::Invalid_Procedure_Call, "GeoJSON",
              "GeoJSON: " + (where.empty() ? why : where + ": " + why));
}

// The result refers into the parsed document and lives no longer than it. A key whose value is
// null counts as present: "geometry": null gets through to Shape_Of, while a feature without the
// key is refused.
const json& Member(const json& object, const char* name, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) Refuse(where, std::string("has no \"") + name + "\"");
  return *it;
}

Lat_Lon Position_Of(const json& position, const std::string& where) {
  // The size is tested before the elements are touched, since indexing a const json array past its
  // end is undefined.
  if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
      !position[1].is_number())
    Refuse(where, "a position is an array of at least two numbers, [longitude, latitude]");
  // GeoJSON puts longitude first and Lat_Lon latitude first, so the two swap here: [13.4, 52.5]
  // becomes latitude 52.5, longitude 13.4.
  const Lat_Lon p{position[1].get<double>(), position[0].get<double>()};
  // The latitude test is a negated "in range", so a NaN would fail it too. Longitude only has to
  // be finite: 190 passes and is kept as 190.
  if (!(p.latitude >= -90 && p.latitude <= 90) || !std::isfinite(p.longitude))
    Refuse(where, "latitude " + position[1].dump() + " is outside -90 to 90");
  return p;
}

Geofence_Ring Ring_Of(const json& ring, const std::string& where) {
  if (!ring.is_array()) Refuse(where, "a ring is an array of positions");
  std::vector<Lat_Lon> vertices;
  vertices.reserve(ring.size());
  for (const json& position : ring) vertices.push_back(Position_Of(position, where));
  // Only the ring's construction is inside the try. Position_Of has already put the place in its
  // own errors, and catching those here would add it twice.
  try {
    return Geofence_Ring(vertices);
  } catch (const Error& e) {
    Refuse(where, e.Description());
  }
}

Geofence_Polygon Polygon_Of(const json& rings, const std::string& where) {
  if (!rings.is_array() || rings.empty()) Refuse(where, "a polygon is a non-empty array of rings");
  // The check above guarantees rings[0]. Ring numbers in messages start at 1, so the first hole,
  // rings[1], is reported as ring 2.
  Geofence_Polygon polygon{Ring_Of(rings[0], where + ", ring 1"), {}};
  for (std::size_t i = 1; i < rings.size(); ++i)
    polygon.holes.push_back(Ring_Of(rings[i], where + ", ring " + std::to_string(i + 1)));
  return polygon;
}

Geofence_Shape Shape_Of(const json& geometry, const json* properties, const std::string& where) {
  if (geometry.is_null()) return {};
  if (!geometry.is_object()) Refuse(where, "a geometry is an object or null");
  const json& type = Member(geometry, "type", where);
  // A type that is not a string becomes "", matches no branch and ends at the last Refuse, which
  // prints the value as it was.
  const std::string kind = type.is_string() ? type.get<std::string>() : "";
  if (kind == "Polygon") {
    std::vector<Geofence_Polygon> polygons;
    polygons.push_back(Polygon_Of(Member(geometry, "coordinates", where), where));
    return Geofence_Shape::Of_Polygons(std::move(polygons));
  }
  if (kind == "MultiPolygon") {
    const json& all = Member(geometry, "coordinates", where);
    if (!all.is_array() || all.empty())
      Refuse(where, "a MultiPolygon's coordinates are a non-empty array of polygons");
    std::vector<Geofence_Polygon> polygons;
    for (std::size_t i = 0; i < all.size(); ++i)
      polygons.push_back(Polygon_Of(all[i], where + ", polygon " + std::to_string(i + 1)));
    return Geofence_Shape::Of_Polygons(std::move(polygons));
  }
  if (kind == "Point") {
    const Lat_Lon centre = Position_Of(Member(geometry, "coordinates", where), where);
    // The radius belongs to the feature's properties, not to the geometry. A bare Point comes in
    // with null `properties`, so it is always refused below.
    const json* radius = nullptr;
    if (properties != nullptr && properties->is_object()) {
      auto it = properties->find("radius");
      if (it != properties->end()) radius = &*it;
    }
    if (radius == nullptr || !radius->is_number() || !(radius->get<double>() > 0) ||
        !std::isfinite(radius->get<double>()))
      Refuse(where, "a Point region needs a \"radius\" property in metres, greater than 0");
    return Geofence_Shape::Circle(centre.latitude, centre.longitude, radius->get<double>());
  }
  Refuse(where, "geometry type " + type.dump() +
                    " is not a region (Polygon, MultiPolygon, or Point with a radius)");
}

Geofence_Feature Feature_Of(const json& feature, const std::string& where) {
  if (!feature.is_object()) Refuse(where, "a feature is an object");
  const json& type = Member(feature, "type", where);
  if (type != "Feature") Refuse(where, "type " + type.dump() + " where a Feature was expected");
  Geofence_Feature out;
  const json* properties = nullptr;
  auto it = feature.find("properties");
  // Missing and null properties are treated alike: the pointer stays null and out.properties keeps
  // its "{}".
  if (it != feature.end() && !it->is_null()) {
    if (!it->is_object()) Refuse(where, "\"properties\" is an object or null");
    properties = &*it;
    out.properties = it->dump();
  }
  // A string name wins even when it is empty, and "id" is then not tried. A name of another type
  // falls through to the id: name 7 with id 12 gives "12".
  if (properties != nullptr && properties->contains("name") && (*properties)["name"].is_string())
    out.name = (*properties)["name"].get<std::string>();
  else if (auto id = feature.find("id");
           id != feature.end() && (id->is_string() || id->is_number()))
    out.name = id->is_string() ? id->get<std::string>() : id->dump();
  const std::string here = out.name.empty() ? where : where + " (\"" + out.name + "\")";
  out.shape = Shape_Of(Member(feature, "geometry", here), properties, here);
  return out;
}

}  // namespace

std::vector<Geofence_Feature> Read_GeoJSON(std::string_view text) {
  if (text.size() > Max_GeoJSON_Bytes) Refuse("", "the text is larger than 64 MiB");
  json document;
  try {
    // The callback runs during the parse, so a document that is too deep is stopped before it is
    // complete. Its length_error is not a json::exception and needs the second handler.
    document = json::parse(text.begin(), text.end(), [](int depth, json::parse_event_t, json&) {
      if (depth > kMaxDepth) throw std::length_error("nesting deeper than 64");
      return true;
    });
  } catch (const json::exception& e) {
    Refuse("", std::string("not JSON (") + e.what() + ")");
  } catch (const std::length_error& e) {
    Refuse("", e.what());
  }
  if (!document.is_object()) Refuse("", "the text is not a GeoJSON object");
  const json& type = Member(document, "type", "");
  std::vector<Geofence_Feature> features;
  // `type` is compared as a json value, so a number or null here simply fails to match. An empty
  // "features" array is accepted and gives an empty list.
  if (type == "FeatureCollection") {
    const json& all = Member(document, "features", "");
    if (!all.is_array()) Refuse("", "\"features\" is not an array");
    features.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
      features.push_back(Feature_Of(all[i], "feature " + std::to_string(i + 1)));
  } else if (type == "Feature") {
    features.push_back(Feature_Of(document, "the feature"));
  } else {
    // Whatever is neither a collection nor a Feature is tried as a geometry, so an unknown type is
    // refused by Shape_Of. The result has an empty name and "{}" as properties.
    Geofence_Feature bare;
    bare.shape = Shape_Of(document, nullptr, "the geometry");
    features.push_back(std::move(bare));
  }
  return features;
}

}  // namespace morvek::detail
