// Geocoded_Polygon: extremes over its vertex set, grid containment and area, and the
// GEOCODED_POLYGON element.

#include "morvek/geocoded_polygon.hpp"

#include <string>
#include <vector>

#include "geodesy/conversions.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "places/polygon_geometry.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

// Answers a polygon's geometry questions from its set of vertices, treating degrees as a flat
// grid. The extremes walk the set directly through one template, given a coordinate reader and a
// comparison; Inside and Area first copy the set into an outline and pass it to the grid geometry
// functions. Both paths dereference vertices through this check, so a null vertex raises an error
// instead of being skipped. With fewer than three vertices Inside is False and Area is 0, while an
// extreme needs only one vertex.
const Geocoded_Point& Required(const std::shared_ptr<Geocoded_Point>& vertex) {
  if (!vertex) Raise(error_number::Object_Not_Set);
  return *vertex;
}

// Starts from the first member (9 on an empty set) and keeps a later value only when it
// beats the best so far strictly, so among equal values the first one found stays.
template <class Coordinate, class Better>
float Extreme(const Geocoded_PointSet& vertices, Coordinate coordinate, Better better) {
  // Item counts from 1. The loop below meets this vertex again, harmlessly, as a value never beats
  // itself. A NaN here stays the result, since every comparison with NaN is false; a NaN further
  // on is passed over for the same reason.
  float best = coordinate(Required(vertices.Item(Variant(std::int32_t{1}))));
  for (const std::shared_ptr<Geocoded_Point>& vertex : vertices) {
    const float value = coordinate(Required(vertex));
    if (better(value, best)) best = value;
  }
  return best;
}

float Latitude_Of(const Geocoded_Point& p) { return p.Latitude(); }
float Longitude_Of(const Geocoded_Point& p) { return p.Longitude(); }
bool Greater(float a, float b) { return a > b; }
bool Smaller(float a, float b) { return a < b; }

// Keeps the set's order, since consecutive vertices form the edges; a reordered copy would
// describe another shape.
std::vector<detail::Grid_Vertex> Grid_Outline(const Geocoded_PointSet& vertices) {
  std::vector<detail::Grid_Vertex> outline;
  outline.reserve(static_cast<std::size_t>(vertices.Count()));
  for (const std::shared_ptr<Geocoded_Point>& vertex : vertices) {
    const Geocoded_Point& p = Required(vertex);
    outline.push_back({p.Latitude(), p.Longitude()});
  }
  return outline;
}

}  // namespace

// The set is created along with the polygon, which is why the methods below dereference vertices_
// without a null test.
Geocoded_Polygon::Geocoded_Polygon() : vertices_(Geocoded_PointSet::Create()) {}

std::shared_ptr<Geocoded_Polygon> Geocoded_Polygon::Create() {
  return std::make_shared<Geocoded_Polygon>();
}

void Geocoded_Polygon::Set_Name(std::string name) {
  name_ = detail::Xml_Carried_Text(std::move(name));
}

bool Geocoded_Polygon::Inside(const std::shared_ptr<Geocoded_Point>& pt) const {
  // Comes before the null test, so a polygon of two vertices answers False even when pt is null.
  if (vertices_->Count() < 3) return false;
  if (!pt) Raise(error_number::Object_Not_Set);
  return detail::Strictly_Inside(Grid_Outline(*vertices_), pt->Latitude(), pt->Longitude());
}

bool Geocoded_Polygon::Overlaps(const std::shared_ptr<Geocoded_Region>&) const noexcept {
  return false;
}

float Geocoded_Polygon::Area() const {
  if (vertices_->Count() < 3) return 0;
  const double square_degrees = detail::Scaled_Grid_Area(Grid_Outline(*vertices_));
  // One degree on each axis is Degrees_To_Miles(1) statute miles.
  const double miles_per_degree = detail::Degrees_To_Miles(1.0f);
  // The scale is applied once per axis: a rectangle of 2 by 3 degrees has 6 square degrees, so its
  // area is 6 times the square of miles_per_degree. The product stays in double until the final
  // narrowing.
  return detail::Checked_Single(square_degrees * miles_per_degree * miles_per_degree);
}

float Geocoded_Polygon::Extreme_North() const { return Extreme(*vertices_, Latitude_Of, Greater); }

float Geocoded_Polygon::Extreme_South() const { return Extreme(*vertices_, Latitude_Of, Smaller); }

// East and west are compared as plain numbers: vertices at 179 and -179 give 179 as the
// easternmost and -179 as the westernmost.
float Geocoded_Polygon::Extreme_East() const { return Extreme(*vertices_, Longitude_Of, Greater); }

float Geocoded_Polygon::Extreme_West() const { return Extreme(*vertices_, Longitude_Of, Smaller); }

std::string Geocoded_Polygon::XML() const {
  // The point set writes its own markup, so only the name is escaped.
  return "<GEOCODED_POLYGON><ID>" + std::to_string(Id()) + "</ID><NAME>" +
         detail::Xml_Escape(name_) + "</NAME><POINTS>" + vertices_->XML() +
         "</POINTS></GEOCODED_POLYGON>";
}

}  // namespace morvek
