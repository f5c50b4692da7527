// Geocoded_Point: great-circle distance and plane bearing to any object with a position.

#include "common/object_arguments.hpp"
#include "geodesy/conversions.hpp"
#include "morvek/geocoded_point.hpp"

namespace morvek {

float Geocoded_Point::Distance_To(Variant& a) const {
  Object_Ref other = detail::Object_Argument(a);
  // The longitude difference comes first in the computation, so it is read first.
  float other_longitude = other.Get("Longitude").To_Single();
  float other_latitude = other.Get("Latitude").To_Single();
  return Distance_To(other_latitude, other_longitude);
}

float Geocoded_Point::Distance_To(float latitude, float longitude) const {
  return detail::Great_Circle_Miles(latitude_, longitude_, latitude, longitude);
}

float Geocoded_Point::Bearing_To(float latitude, float longitude) const {
  float north = detail::Checked_Single(static_cast<double>(latitude) - latitude_);
  float east = detail::Checked_Single(static_cast<double>(longitude) - longitude_);
  return detail::Direction_From_Components(north, east);
}

float Geocoded_Point::Bearing_To(Variant& a) const {
  Object_Ref other = detail::Object_Argument(a);
  float other_latitude = other.Get("Latitude").To_Single();
  float other_longitude = other.Get("Longitude").To_Single();
  // Plain grid differences, each rounded to 32 bits; no scaling of the longitude.
  return Bearing_To(other_latitude, other_longitude);
}

}  // namespace morvek
