// The shared geodesic members: the other position read by name, the destination assigned
// by name.

#include "geodesy/geodesic_members.hpp"

#include "morvek/object.hpp"

namespace morvek::detail {

geodesy::Geodesic_Leg Geodesic_Leg_To(double latitude, double longitude, const Variant& a) {
  const Object_Ref other = Object_Argument(a);
  const double other_latitude = other.Get("Latitude").To_Double();
  const double other_longitude = other.Get("Longitude").To_Double();
  return geodesy::Geodesic_Inverse(latitude, longitude, other_latitude, other_longitude);
}

Object_Ref Geodesic_Destination_Of(double latitude, double longitude, double azimuth, double metres,
                                   std::optional<Object_Ref> destination) {
  const geodesy::Geodesic_End end = geodesy::Geodesic_Direct(latitude, longitude, azimuth, metres);
  Object_Ref target = destination && !destination->Is_Nothing()
                          ? *destination
                          : Create_Object("Morvek.Geocoded_Point");
  target.Put("Latitude", Variant(end.latitude));
  target.Put("Longitude", Variant(end.longitude));
  return target;
}

}  // namespace morvek::detail
