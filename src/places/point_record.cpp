// Geocoded_Point: fields, copying, comparison and the GEOCODED_POINT element.

#include <string>

#include "common/object_arguments.hpp"
#include "common/stored_values.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "xml/xml_text.hpp"

namespace morvek {
// Keeps a point's id, name, coordinates and changed flag in step: the setters raise the flag that
// Save tests, and Reset lowers it. Copy_To and Equals reach the other object by member name only,
// so it can be of a different class. XML writes the current fields, stored or not.
std::shared_ptr<Geocoded_Point> Geocoded_Point::Create() {
  return std::make_shared<Geocoded_Point>();
}

// Id -1 marks a point that has no row. With the flag down as well, a Save straight after this
// writes nothing.
void Geocoded_Point::Reset() noexcept {
  id_ = -1;
  name_.clear();
  latitude_ = 0;
  longitude_ = 0;
  changed_ = false;
}

void Geocoded_Point::Set_Name(std::string name) {
  // The check runs before the assignment, so text it refuses leaves the old name and flag alone.
  // The flag goes up even when the new name equals the old.
  name_ = detail::Xml_Carried_Text(std::move(name));
  changed_ = true;
}

void Geocoded_Point::Set_Latitude(float degrees) {
  latitude_ = detail::Finite_Single(degrees);
  changed_ = true;
}

void Geocoded_Point::Set_Longitude(float degrees) {
  longitude_ = detail::Finite_Single(degrees);
  changed_ = true;
}

void Geocoded_Point::Copy_To(Variant& destination) const {
  Object_Ref target = detail::Object_Argument(destination);
  // There is no rollback: if putting Latitude fails, the target already has the new name. The id
  // is not copied.
  target.Put("Name", Variant(name_));
  target.Put("Latitude", Variant(latitude_));
  target.Put("Longitude", Variant(longitude_));
}

bool Geocoded_Point::Equals(Variant& other_point) const {
  Object_Ref other = detail::Object_Argument(other_point);
  // Both coordinates are always read, so a missing member fails the call either way.
  Variant other_latitude = other.Get("Latitude");
  Variant other_longitude = other.Get("Longitude");
  // No tolerance is applied, and the name and id play no part in the result.
  bool same_latitude = detail::Is_True(Equal(other_latitude, Variant(latitude_)));
  bool same_longitude = detail::Is_True(Equal(other_longitude, Variant(longitude_)));
  return same_latitude && same_longitude;
}

std::string Geocoded_Point::XML() const {
  std::string xml;
  // The fixed tags take 99 characters, which leaves 29 for the id and both coordinates. Longer
  // numbers or an escaped name only make the string grow.
  xml.reserve(128 + name_.size());
  xml += "<GEOCODED_POINT><ID>";
  xml += std::to_string(id_);
  xml += "</ID><NAME>";
  xml += detail::Xml_Escape(name_);
  xml += "</NAME><LATITUDE>";
  xml += detail::Format_Single_Exact(latitude_);
  xml += "</LATITUDE><LONGITUDE>";
  xml += detail::Format_Single_Exact(longitude_);
  xml += "</LONGITUDE></GEOCODED_POINT>";
  return xml;
}

}  // namespace morvek
