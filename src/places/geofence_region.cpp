// Geofence_Region: fields, GeoJSON, geometry questions and the GEOFENCE_REGION element.

#include "morvek/geofence_region.hpp"

#include "geodesy/wgs84.hpp"
#include "morvek/error.hpp"
#include "morvek/geodesy.hpp"
#include "places/geojson.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

// Keeps a named area as an immutable shape behind a shared pointer, together with its JSON
// properties and a changed flag. Geometry comes in as GeoJSON or through Set_Circle, and each
// builds a new shape and swaps the pointer, never editing the old one; that is why new and reset
// regions can all share the one empty shape returned here. Since shape_ starts out pointing at it,
// the methods dereference shape_ without a null test. Containment, distance, area and extremes are
// passed on to the shape, while GeoJSON and XML write the region out again.
const std::shared_ptr<const detail::Geofence_Shape>& No_Shape() {
  static const auto empty = std::make_shared<const detail::Geofence_Shape>();
  return empty;
}

constexpr double kSquareMetresPerSquareMile =
    geodesy::Metres_Per_Statute_Mile * geodesy::Metres_Per_Statute_Mile;

}  // namespace

Geofence_Region::Geofence_Region() : shape_(No_Shape()) {}
Geofence_Region::~Geofence_Region() = default;

std::shared_ptr<Geofence_Region> Geofence_Region::Create() {
  return std::make_shared<Geofence_Region>();
}

std::vector<std::shared_ptr<Geofence_Region>> Geofence_Region::All_From_GeoJSON(
    const std::string& text) {
  std::vector<detail::Geofence_Feature> features = detail::Read_GeoJSON(text);
  std::vector<std::shared_ptr<Geofence_Region>> regions;
  regions.reserve(features.size());
  for (std::size_t i = 0; i < features.size(); ++i) {
    auto region = Create();
    // A refused name is reported with the feature's position, counted from 1, so i = 0 reads
    // "feature 1". The exception leaves the function, so callers get all the regions or none.
    try {
      region->name_ = detail::Xml_Carried_Text(std::move(features[i].name));
    } catch (const Error&) {
      throw Error(error_number::Invalid_Procedure_Call, "GeoJSON",
                  "GeoJSON: feature " + std::to_string(i + 1) +
                      ": the name holds characters that XML cannot carry");
    }
    region->properties_ = std::move(features[i].properties);
    region->shape_ = std::make_shared<const detail::Geofence_Shape>(std::move(features[i].shape));
    // These members are set directly, not through Set_Name or Set_Circle, so the flag has to be
    // raised by hand.
    region->changed_ = true;
    regions.push_back(std::move(region));
  }
  return regions;
}

void Geofence_Region::Reset() {
  id_ = -1;
  name_.clear();
  // An empty JSON object, not empty text, so that the properties remain valid JSON when the
  // feature is written.
  properties_ = "{}";
  shape_ = No_Shape();
  changed_ = false;
}

void Geofence_Region::Set_Name(std::string name) {
  name_ = detail::Xml_Carried_Text(std::move(name));
  changed_ = true;
}

std::string Geofence_Region::Kind() const {
  // Must come first: a shape with no polygons would otherwise fall through to the last line and be
  // called a MultiPolygon.
  if (shape_->Empty()) return "";
  if (shape_->Is_Circle()) return "Circle";
  return shape_->Polygons().size() == 1 ? "Polygon" : "MultiPolygon";
}

std::string Geofence_Region::GeoJSON() const {
  detail::Geofence_Feature feature;
  feature.name = name_;
  feature.properties = properties_;
  feature.shape = *shape_;
  return detail::Write_GeoJSON_Feature(feature);
}

void Geofence_Region::Load_From_GeoJSON(const std::string& text) {
  // Everything is read into separate regions first, so bad text, or a count of 0 or 2, throws
  // before this region is touched.
  auto all = All_From_GeoJSON(text);
  if (all.size() != 1)
    throw Error(
        error_number::Invalid_Procedure_Call, "GeoJSON",
        "GeoJSON: " + std::to_string(all.size()) + " features where one region was expected");
  // Moving is fine because the temporary region is dropped on return. id_ is left alone, so a
  // stored region keeps its row identifier.
  name_ = std::move(all.front()->name_);
  properties_ = std::move(all.front()->properties_);
  shape_ = std::move(all.front()->shape_);
  changed_ = true;
}

void Geofence_Region::Set_Circle(double latitude, double longitude, double metres) {
  // The new shape is complete before the pointer changes; if building it throws, the old shape and
  // the flag remain.
  shape_ = std::make_shared<const detail::Geofence_Shape>(
      detail::Geofence_Shape::Circle(latitude, longitude, metres));
  changed_ = true;
}

bool Geofence_Region::Contains(double latitude, double longitude) const {
  return shape_->Contains(latitude, longitude);
}

double Geofence_Region::Distance_To_Boundary(double latitude, double longitude) const {
  // Runs before the empty test, so the position is checked even when the region has no boundary
  // and the answer is 0.
  detail::Require_Position(latitude, longitude);
  if (shape_->Empty()) return 0;
  // An infinite limit means the search for the nearest boundary point has no cut-off.
  return shape_->Distance_Within(latitude, longitude, std::numeric_limits<double>::infinity());
}

double Geofence_Region::Square_Metres() const { return shape_->Square_Metres(); }
double Geofence_Region::Perimeter_Metres() const { return shape_->Perimeter_Metres(); }
float Geofence_Region::Area() const {
  // Divided in double and narrowed to float only at the end; Square_Metres keeps the full
  // precision.
  return static_cast<float>(shape_->Square_Metres() / kSquareMetresPerSquareMile);
}
double Geofence_Region::Extreme_North() const { return shape_->Extent().north; }
double Geofence_Region::Extreme_South() const { return shape_->Extent().south; }
double Geofence_Region::Extreme_East() const { return shape_->Extent().east; }
double Geofence_Region::Extreme_West() const { return shape_->Extent().west; }

std::string Geofence_Region::XML() const {
  // The GeoJSON is carried as text inside its element, so it is escaped as a whole. The name
  // therefore appears twice, once in NAME and once within the GeoJSON.
  return "<GEOFENCE_REGION><ID>" + std::to_string(id_) + "</ID><NAME>" + detail::Xml_Escape(name_) +
         "</NAME><GEOJSON>" + detail::Xml_Escape(GeoJSON()) + "</GEOJSON></GEOFENCE_REGION>";
}

}  // namespace morvek
