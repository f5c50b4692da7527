#pragma once
// The by-name geodesic members that readings and points share, beside their spherical
// Distance_To and Bearing_To (which keep their numbers). `A` is late-bound: any object
// with Latitude and Longitude. Doubles; metres, statute miles and degrees [0, 360).
//
//   Geodesic_Distance_To(A)           metres along the WGS84 geodesic
//   Geodesic_Miles_To(A)              the same in statute miles
//   Geodesic_Azimuth_To(A)            forward azimuth here, degrees clockwise from north
//   Geodesic_Final_Azimuth_To(A)      forward azimuth on arrival at A
//   Geodesic_Destination(Azimuth, Metres[, Destination])
//                                     the position that far along the geodesic leaving
//                                     here at that azimuth: assigned as Latitude and
//                                     Longitude on Destination (returned), or on a new
//                                     Morvek.Geocoded_Point when Destination is left off

#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/geodesy.hpp"

namespace morvek::detail {

// The leg from (latitude, longitude) to the position of `a` (read by name).
geodesy::Geodesic_Leg Geodesic_Leg_To(double latitude, double longitude, const Variant& a);
// The position along the geodesic, assigned to `destination` (or a new point when it is
// missing), which is returned.
Variant Geodesic_Destination_Of(double latitude, double longitude, double azimuth, double metres,
                                Args& args, std::size_t destination_index);

template <class T>
void Add_Geodesic_Members(Member_Table<T>& t) {
  t.Method("Geodesic_Distance_To", 1, [](T& self, Args& a) {
    Require_Args(a, 1);
    return Variant(Geodesic_Leg_To(self.Latitude(), self.Longitude(), a[0]).metres);
  });
  t.Method("Geodesic_Miles_To", 1, [](T& self, Args& a) {
    Require_Args(a, 1);
    return Variant(Geodesic_Leg_To(self.Latitude(), self.Longitude(), a[0]).metres /
                   geodesy::Metres_Per_Statute_Mile);
  });
  t.Method("Geodesic_Azimuth_To", 1, [](T& self, Args& a) {
    Require_Args(a, 1);
    return Variant(Geodesic_Leg_To(self.Latitude(), self.Longitude(), a[0]).azimuth_1);
  });
  t.Method("Geodesic_Final_Azimuth_To", 1, [](T& self, Args& a) {
    Require_Args(a, 1);
    return Variant(Geodesic_Leg_To(self.Latitude(), self.Longitude(), a[0]).azimuth_2);
  });
  t.Method("Geodesic_Destination", 3, [](T& self, Args& a) {
    Require_Args(a, 2);
    return Geodesic_Destination_Of(self.Latitude(), self.Longitude(), a[0].To_Double(),
                                   a[1].To_Double(), a, 2);
  });
}

}  // namespace morvek::detail
