// The typed navigation forms for C++ hosts give bit for bit what the late-bound forms give
// for an object at the same position.

#include <gtest/gtest.h>

#include "morvek/geocoded_point.hpp"
#include "morvek/geodesy.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek::test {
namespace {

struct Position {
  float latitude, longitude;
};

// The 16 pairs include identical positions at (0, 0), a start close to the north pole, and an
// antipodal pair: (35.7796, -78.6382) is exactly opposite (-35.7796, 101.3618), since 180 -
// 78.6382 = 101.3618. These are the places where rounding inside trigonometric formulas shows
// most.
constexpr Position From[] = {{35.7796f, -78.6382f}, {0, 0}, {-33.8688f, 151.2093f}, {89.9f, 10}};
constexpr Position To[] = {{36.0726f, -79.792f}, {0, 0}, {1, 1}, {-35.7796f, 101.3618f}};

TEST(Typed_Navigation, AgreesWithTheLateBoundForms) {
  for (Position from : From) {
    for (Position to : To) {
      auto reading = GPS_Reading::Create();
      reading->Set_Latitude(from.latitude);
      reading->Set_Longitude(from.longitude);
      auto point = Geocoded_Point::Create();
      point->Set_Latitude(from.latitude);
      point->Set_Longitude(from.longitude);
      // The destination exists twice, as this object for the late-bound forms and as the bare
      // coordinates for the typed forms.
      auto other = GPS_Reading::Create();
      other->Set_Latitude(to.latitude);
      other->Set_Longitude(to.longitude);
      Variant a{Object_Ref(other)};
      SCOPED_TRACE(testing::Message() << from.latitude << "," << from.longitude << " -> "
                                      << to.latitude << "," << to.longitude);
      // Stepping by one relies on the metric constants being consecutive numbers.
      for (std::int32_t metric = Distance_GreatCircle; metric <= Distance_NaiveCityBlock; ++metric)
        EXPECT_EQ(reading->Distance_To(to.latitude, to.longitude, metric),
                  reading->Distance_To(a, metric));
      // The comparisons allow no tolerance, and a NaN on either side would fail them, since NaN is
      // not equal to itself.
      EXPECT_EQ(reading->Bearing_To(to.latitude, to.longitude), reading->Bearing_To(a));
      EXPECT_EQ(point->Distance_To(to.latitude, to.longitude), point->Distance_To(a));
      EXPECT_EQ(point->Bearing_To(to.latitude, to.longitude), point->Bearing_To(a));
      // Ties the free functions to the members: a point's distance without a metric is the
      // great-circle one.
      EXPECT_EQ(
          geodesy::Great_Circle_Miles(from.latitude, from.longitude, to.latitude, to.longitude),
          point->Distance_To(a));
      EXPECT_EQ(geodesy::Bearing(from.latitude, from.longitude, to.latitude, to.longitude),
                reading->Bearing_To(a));
    }
  }
}

}  // namespace
}  // namespace morvek::test
