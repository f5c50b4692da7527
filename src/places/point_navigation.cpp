// Geocoded_Point: great-circle distance and plane bearing to any object with a position.

#include "geodesy/conversions.hpp"
#include "morvek/geocoded_point.hpp"

namespace morvek {

float Geocoded_Point::Distance_To(Variant& a) const {
  Object_Ref other = a.To_Object();
  // The longitude difference comes first in the computation, so it is read first.
  float other_longitude = other.Get("Longitude").To_Single();
  float other_latitude = other.Get("Latitude").To_Single();
  return detail::Great_Circle_Miles(latitude_, longitude_, other_latitude, other_longitude);
}

float Geocoded_Point::Bearing_To(Variant& a) const {
  Object_Ref other = a.To_Object();
  float other_latitude = other.Get("Latitude").To_Single();
  float other_longitude = other.Get("Longitude").To_Single();
  // Plain grid differences, each rounded to 32 bits; no scaling of the longitude.
  float north = detail::Checked_Single(static_cast<double>(other_latitude) - latitude_);
  float east = detail::Checked_Single(static_cast<double>(other_longitude) - longitude_);
  return detail::Direction_From_Components(north, east);
}

}  // namespace morvek
