// Geocoded_Circle: flat-grid containment, area, extremes and the GEOCODED_CIRCLE element.

#include "morvek/geocoded_circle.hpp"

#include <cmath>
#include <string>

#include "common/stored_values.hpp"
#include "common/text_forms.hpp"
#include "geodesy/conversions.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
namespace {

// A coordinate difference rounded to 32 bits. NaN passes through (the comparison that
// uses it then answers False); a finite difference too large for a float overflows.
float Grid_Difference(float to, float from) {
  const double difference = static_cast<double>(to) - static_cast<double>(from);
  if (std::isnan(difference)) return static_cast<float>(difference);
  // Two finite floats can differ by more than a float holds: 3e38 minus -3e38 is 6e38, fine as a
  // double but infinite once narrowed, and so an overflow. An infinite coordinate against a finite
  // one ends the same way.
  const float narrowed = static_cast<float>(difference);
  if (std::isinf(narrowed)) Raise(error_number::Overflow);
  return narrowed;
}

}  // namespace

std::shared_ptr<Geocoded_Circle> Geocoded_Circle::Create() {
  return std::make_shared<Geocoded_Circle>();
}

const Geocoded_Point& Geocoded_Circle::Required_Center() const {
  // The reference points into the object that center_ holds, so use it within the call and do not
  // keep it past a change of centre.
  if (!center_) Raise(error_number::Object_Not_Set);
  return *center_;
}

void Geocoded_Circle::Set_Name(std::string name) {
  // The text is checked before the assignment, so a name that is refused leaves the old one in
  // place.
  name_ = detail::Xml_Carried_Text(std::move(name));
}

void Geocoded_Circle::Set_Radius(float miles) { radius_ = detail::Finite_Single(miles); }

float Geocoded_Circle::Radius_Degrees() const { return detail::Miles_To_Degrees(radius_); }

bool Geocoded_Circle::Inside(const std::shared_ptr<Geocoded_Point>& pt) const {
  const Geocoded_Point& center = Required_Center();
  // The centre is tested first, but a missing centre and a missing point raise the same error.
  if (!pt) Raise(error_number::Object_Not_Set);
  // Latitude and longitude degrees count alike, with no shrinking towards the poles and no wrap at
  // 180: longitudes 179.5 and -179.5 are 359 degrees apart here. With a radius of 5 degrees, a
  // point 3 north and 4 east gives 25 < 25 and is outside.
  const double north = Grid_Difference(pt->Latitude(), center.Latitude());
  const double east = Grid_Difference(pt->Longitude(), center.Longitude());
  const double r = Radius_Degrees();
  // Strict: a point on the boundary is outside, and any NaN compares False.
  return north * north + east * east < r * r;
}

bool Geocoded_Circle::Overlaps(const std::shared_ptr<Geocoded_Region>&) const noexcept {
  return false;
}

float Geocoded_Circle::Area() const {
  // Squaring in double leaves the range check to the final narrowing: a radius of 1e20 gives 1e40,
  // which a double holds and a float does not.
  const double r = radius_;
  return detail::Checked_Single(r * r * static_cast<double>(detail::Pi_32));
}

float Geocoded_Circle::Extreme_North() const {
  const float latitude = Required_Center().Latitude();
  // The sum is not held to 90 here: a centre at 89.5 with a radius of 1 degree gives 90.5.
  return detail::Checked_Single(static_cast<double>(latitude) + Radius_Degrees());
}

float Geocoded_Circle::Extreme_South() const {
  const float latitude = Required_Center().Latitude();
  return detail::Checked_Single(static_cast<double>(latitude) - Radius_Degrees());
}

float Geocoded_Circle::Extreme_East() const {
  const float longitude = Required_Center().Longitude();
  // Uses the same degree radius as the latitude extremes, in step with Inside, and does not wrap:
  // 179.5 plus 1 gives 180.5, not -179.5.
  return detail::Checked_Single(static_cast<double>(longitude) + Radius_Degrees());
}

float Geocoded_Circle::Extreme_West() const {
  const float longitude = Required_Center().Longitude();
  return detail::Checked_Single(static_cast<double>(longitude) - Radius_Degrees());
}

std::string Geocoded_Circle::XML() const {
  // Fetched first so that a missing centre raises before any text is built. The centre's own XML
  // goes in unescaped because it is already markup, while the name is escaped.
  const Geocoded_Point& center = Required_Center();
  return "<GEOCODED_CIRCLE><ID>" + std::to_string(Id()) + "</ID><NAME>" +
         detail::Xml_Escape(name_) + "</NAME><RADIUS>" + detail::Format_Single_Exact(radius_) +
         "</RADIUS>" + center.XML() + "</GEOCODED_CIRCLE>";
}

}  // namespace morvek
