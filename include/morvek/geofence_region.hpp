#pragma once
// morvek::Geofence_Region ("Morvek.Geofence_Region"): a region as people draw them, for
// geofences: polygons with holes, several polygons (a multipolygon), or a circle, on the
// WGS84 ellipsoid. Read and written as GeoJSON (RFC 7946); stored one row each in
// GEOFENCE_REGIONS. It is not one of Geocoded_Region, Geocoded_Circle or
// Geocoded_Polygon, which keep their flat geometry.
//
// Geometry: edges are geodesics (the shortest path between their ends, taking the
// shorter way in longitude, so a region may cross the antimeridian). A ring encloses the
// smaller of the two parts of the Earth it divides, whichever way it is drawn, so a ring
// around a pole holds the pole; a region is at most half of the Earth. The first ring of
// a polygon is its outside, the others are holes. A circle holds the points whose
// geodesic distance from its centre is at most its radius.
//
// Boundary rule: a region includes its boundary. A point on an outer ring, on a hole's
// ring (within about 11 micrometres: 1e-10 degrees of latitude along its meridian) or
// exactly at the radius of a circle is inside.
//
// Units: degrees (latitude [-90, 90], north and east positive), metres, square metres;
// Area alone is in square statute miles, as for the other regions. Id is -1 until the
// region is stored. Used by the thread that created it; the geometry itself is immutable
// and shared, so copies and monitors never see a half-changed region.
//
//   auto fence = morvek::Geofence_Region::Create();
//   fence->Load_From_GeoJSON(R"({"type":"Feature","properties":{"name":"Depot"},
//       "geometry":{"type":"Polygon","coordinates":[[[-78.64,35.77],[-78.63,35.77],
//       [-78.63,35.78],[-78.64,35.78],[-78.64,35.77]]]}})");
//   bool in = fence->Contains(35.775, -78.635);   // true

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "morvek/export.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

namespace detail {
class Geofence_Shape;
template <class T>
struct Columns_Of;
}  // namespace detail

class MORVEK_EXPORT Geofence_Region : public Object {
 public:
  Geofence_Region();
  ~Geofence_Region() override;
  static std::shared_ptr<Geofence_Region> Create();

  // Every feature of a GeoJSON text (a FeatureCollection, a Feature or a geometry) as a
  // new, unsaved region. Invalid procedure call (5), with a description saying which
  // feature and why, for text that is not GeoJSON of regions (see Load_From_GeoJSON).
  static std::vector<std::shared_ptr<Geofence_Region>> All_From_GeoJSON(const std::string& text);

  std::int32_t Id() const noexcept { return id_; }
  const std::string& Name() const noexcept { return name_; }
  // Text that XML cannot carry raises 5 and keeps the old name.
  void Set_Name(std::string name);
  bool Changed() const noexcept { return changed_; }

  // "Polygon", "MultiPolygon", "Circle", or "" for a region without geometry.
  std::string Kind() const;
  // The region as one GeoJSON Feature: its properties with "name" (and "radius" in
  // metres for a circle), exteriors counter-clockwise and holes clockwise.
  std::string GeoJSON() const;
  // Replaces geometry, name and properties from a Feature, a geometry, or a
  // FeatureCollection of exactly one feature. Polygon and MultiPolygon (rings of either
  // winding; closed or not), Point with a "radius" property in metres (a circle), null
  // (no geometry). Invalid procedure call (5) with the reason otherwise, the region
  // unchanged. The name is the "name" property, else the feature's "id".
  void Load_From_GeoJSON(const std::string& text);
  // The feature's properties as a JSON object text ("{}" when it has none).
  const std::string& Properties() const noexcept { return properties_; }

  // A geodesic circle; metres > 0. Invalid procedure call (5) for a bad centre or radius.
  void Set_Circle(double latitude, double longitude, double metres);

  // True when the position lies inside or on the boundary; any latitude outside
  // [-90, 90] or NaN is outside.
  bool Contains(double latitude, double longitude) const;
  // Metres from the position to the nearest point of the boundary (0 on it); 0 for a
  // region without geometry.
  double Distance_To_Boundary(double latitude, double longitude) const;
  // Geodesic area in square metres (holes taken out) and the length of all its rings.
  double Square_Metres() const;
  double Perimeter_Metres() const;
  // Area in square statute miles (32-bit float, as the other regions give it).
  float Area() const;
  // The latitudes and longitudes the region reaches (degrees). Extreme_East is smaller
  // than Extreme_West when the region crosses the antimeridian; a region around a pole
  // reaches every longitude (-180 to 180). 0 for a region without geometry.
  double Extreme_North() const;
  double Extreme_South() const;
  double Extreme_East() const;
  double Extreme_West() const;

  // The GEOFENCE_REGION element: ID, NAME and GEOJSON (the Feature text).
  std::string XML() const;

  // --- Storage in GEOFENCE_REGIONS (GEOFENCE_REGION_ID, NAME, GEOJSON) ---
  bool Load_by_Id(std::int32_t id);
  void Load_from_SQL(const std::string& sql);
  void Load_from_Recordset(const Object_Ref& recordset);
  // Writes a changed region; True when a row was written.
  bool Save();
  bool Delete();

  // The immutable geometry (never null), shared with monitors that watch this region.
  std::shared_ptr<const detail::Geofence_Shape> Shape() const noexcept { return shape_; }

  // By name, besides the members above: Inside(A) for any object with Latitude and
  // Longitude, Distance_To_Boundary(A), and Set_Circle(Latitude, Longitude, Metres).
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  friend struct detail::Columns_Of<Geofence_Region>;  // its stored columns reach its fields
  void Reset();

  std::int32_t id_ = -1;
  std::string name_;
  std::string properties_ = "{}";
  std::shared_ptr<const detail::Geofence_Shape> shape_;
  bool changed_ = false;
};

}  // namespace morvek
