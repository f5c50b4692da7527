/*
 * Turns a GeoJSON text into a list of named outlines, each ring or line a flat run of longitude,
 * latitude pairs. Regions_From_Geojson checks the size, parses under a nesting limit and gives the
 * document to a Reader, whose Any descends through collections and features and appends regions in
 * document order. Input it refuses ends in std::invalid_argument, so the caller gets no partial
 * list.
 */
#include "geojson_regions.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace morvek::tool {
namespace {

using Json = nlohmann::json;

// Serves one document: the regions and the count of positions build up over the whole descent and
// are not reset between geometries.
class Reader {
 public:
  std::vector<Page_Region> regions;

  // Calls itself for nested objects, with name as the name for the outlines found below. The
  // nesting limit applied while parsing also bounds this recursion.
  void Any(const Json& j, const std::string& name) {
    if (!j.is_object()) throw std::invalid_argument("a GeoJSON object is not a JSON object");
    const std::string type = Member_Text(j, "type");
    if (type == "FeatureCollection") {
      const Json& features = Member(j, "features");
      if (!features.is_array()) throw std::invalid_argument("\"features\" is not an array");
      for (const Json& f : features) Any(f, "");
    } else if (type == "Feature") {
      std::string feature_name;
      auto properties = j.find("properties");
      if (properties != j.end() && properties->is_object()) {
        // A missing name, or one that is not text (a number, say), leaves the region unnamed
        // instead of refusing the file.
        auto n = properties->find("name");
        if (n != properties->end() && n->is_string()) feature_name = n->get<std::string>();
      }
      auto geometry = j.find("geometry");
      if (geometry == j.end()) throw std::invalid_argument("a Feature has no \"geometry\"");
      // GeoJSON allows a null geometry for a feature without a place; such a feature adds no
      // region.
      if (!geometry->is_null()) Any(*geometry, feature_name);
    } else if (type == "GeometryCollection") {
      const Json& geometries = Member(j, "geometries");
      if (!geometries.is_array()) throw std::invalid_argument("\"geometries\" is not an array");
      for (const Json& g : geometries) Any(g, name);
    } else if (type == "Polygon") {
      // A GeoJSON ring repeats its first position at its end, so even a triangle has 4 positions.
      Add(name, true, Rings(Member(j, "coordinates"), type, 4));
    } else if (type == "MultiPolygon") {
      const Json& polygons = Member(j, "coordinates");
      if (!polygons.is_array()) throw Shape_Error(type);
      // Each polygon becomes a region of its own under the shared name, so two polygons give two
      // regions; a MultiLineString with two lines gives one region holding both.
      for (const Json& p : polygons) Add(name, true, Rings(p, type, 4));
    } else if (type == "LineString") {
      Add(name, false, {Ring(Member(j, "coordinates"), type, 2)});
    } else if (type == "MultiLineString") {
      Add(name, false, Rings(Member(j, "coordinates"), type, 2));
    } else if (type != "Point" && type != "MultiPoint") {
      // The two point types get past this test and add nothing; their coordinates are not looked
      // at.
      throw std::invalid_argument("unknown GeoJSON type \"" + type + "\"");
    }
  }

 private:
  static const Json& Member(const Json& j, const char* key) {
    auto at = j.find(key);
    if (at == j.end()) throw std::invalid_argument(std::string("no \"") + key + "\" member");
    return *at;
  }
  static std::string Member_Text(const Json& j, const char* key) {
    const Json& v = Member(j, key);
    if (!v.is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not text");
    return v.get<std::string>();
  }
  static std::invalid_argument Shape_Error(const std::string& type) {
    return std::invalid_argument("a " + type +
                                 "'s coordinates are not lists of [longitude, latitude]");
  }

  // Flattens the positions: [[10,50],[11,51]] becomes 10, 50, 11, 51. Numbers after the first two
  // of a position, such as an altitude, are dropped.
  std::vector<double> Ring(const Json& positions, const std::string& type, std::size_t least) {
    if (!positions.is_array() || positions.size() < least) throw Shape_Error(type);
    std::vector<double> flat;
    flat.reserve(positions.size() * 2);
    for (const Json& p : positions) {
      if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
        throw Shape_Error(type);
      double lon = p[0].get<double>(), lat = p[1].get<double>();
      // Longitudes past 180 are accepted up to 540 and kept as given, so an outline crossing the
      // antimeridian can run on from 179 to 181 without a jump.
      if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lat) > 90 || std::fabs(lon) > 540)
        throw std::invalid_argument("a position is off the globe");
      flat.push_back(lon);
      flat.push_back(lat);
      // The count covers the whole document, so many short rings meet the same limit as one long
      // ring.
      if (++positions_ > Most_Region_Positions)
        throw std::invalid_argument("more than " + std::to_string(Most_Region_Positions) +
                                    " positions");
    }
    return flat;
  }

  std::vector<std::vector<double>> Rings(const Json& rings, const std::string& type,
                                         std::size_t least) {
    if (!rings.is_array() || rings.empty()) throw Shape_Error(type);
    std::vector<std::vector<double>> out;
    for (const Json& r : rings) out.push_back(Ring(r, type, least));
    return out;
  }

  void Add(const std::string& name, bool closed, std::vector<std::vector<double>> rings) {
    regions.push_back(Page_Region{name, closed, std::move(rings)});
  }

  std::size_t positions_ = 0;
};

}  // namespace

std::vector<Page_Region> Regions_From_Geojson(std::string_view text) {
  if (text.size() > Most_Region_Bytes)
    throw std::invalid_argument("larger than " + std::to_string(Most_Region_Bytes >> 20) + " MiB");
  Json document;
  try {
    // Nesting beyond what GeoJSON needs is refused while parsing, before it is built.
    document = Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t, Json&) {
      // This exception is not a Json::exception, so it passes the handlers below and reaches the
      // caller with its own message.
      if (depth > Deepest_Region_Nesting)
        throw std::invalid_argument("nested deeper than " + std::to_string(Deepest_Region_Nesting) +
                                    " levels");
      return true;
    });
  } catch (const Json::parse_error& e) {
    // The two specific handlers must stay ahead of the one for Json::exception, their base class,
    // which would otherwise catch their errors too.
    throw std::invalid_argument("not JSON at byte " + std::to_string(e.byte));
  } catch (const Json::out_of_range&) {
    // A number too large for a double, such as 1e999, ends up here.
    throw std::invalid_argument("a number is out of range");
  } catch (const Json::exception& e) {
    throw std::invalid_argument(std::string("not JSON (") + e.what() + ")");
  }
  Reader reader;
  reader.Any(document, "");
  // A member is not moved implicitly on return; without std::move all the outlines would be
  // copied.
  return std::move(reader.regions);
}

}  // namespace morvek::tool
