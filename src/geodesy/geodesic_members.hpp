#pragma once
// The by-name geodesic members that readings and points share, beside their spherical
// Distance_To and Bearing_To (which keep their numbers). `A` is late-bound: any object
// with Latitude and Longitude. Doubles; metres, statute miles and degrees [0, 360).

#include <optional>

#include "common/member_table.hpp"
#include "morvek/geodesy.hpp"

namespace morvek::detail {

// The leg from (latitude, longitude) to the position of `a` (read by name).
geodesy::Geodesic_Leg Geodesic_Leg_To(double latitude, double longitude, const Variant& a);
// The position along the geodesic, assigned as Latitude and Longitude to `destination`
// (or to a new Morvek.Geocoded_Point when there is none), which is returned.
Object_Ref Geodesic_Destination_Of(double latitude, double longitude, double azimuth, double metres,
                                   std::optional<Object_Ref> destination);

template <class T>
void Add_Geodesic_Members(Member_Table<T>& t) {
  t.Method(
      "Geodesic_Distance_To",
      [](const T& self, Variant& a) {
        return Geodesic_Leg_To(self.Latitude(), self.Longitude(), a).metres;
      },
      {{"A", "Object"}}, "Metres along the WGS84 geodesic to A (GeographicLib)");
  t.Method(
      "Geodesic_Miles_To",
      [](const T& self, Variant& a) {
        return Geodesic_Leg_To(self.Latitude(), self.Longitude(), a).metres /
               geodesy::Metres_Per_Statute_Mile;
      },
      {{"A", "Object"}}, "Statute miles along the WGS84 geodesic to A");
  t.Method(
      "Geodesic_Azimuth_To",
      [](const T& self, Variant& a) {
        return Geodesic_Leg_To(self.Latitude(), self.Longitude(), a).azimuth_1;
      },
      {{"A", "Object"}}, "Azimuth here of the geodesic to A, degrees from north [0, 360)");
  t.Method(
      "Geodesic_Final_Azimuth_To",
      [](const T& self, Variant& a) {
        return Geodesic_Leg_To(self.Latitude(), self.Longitude(), a).azimuth_2;
      },
      {{"A", "Object"}}, "Azimuth of the geodesic on arrival at A, degrees [0, 360)");
  t.Method(
      "Geodesic_Destination",
      [](const T& self, double azimuth, double metres, std::optional<Object_Ref> destination) {
        return Geodesic_Destination_Of(self.Latitude(), self.Longitude(), azimuth, metres,
                                       std::move(destination));
      },
      {"Azimuth", "Metres", Optional_Argument("Destination", "Object")},
      "The position Metres along the geodesic leaving here at Azimuth (degrees), set as "
      "Latitude and Longitude on Destination (or a new Geocoded_Point), which is returned");
}

}  // namespace morvek::detail
