// A NaN or an infinity never gets into a reading, a point or a circle: it could be stored
// or written as XML but never read back. The setter raises Overflow and keeps the old value.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "morvek/morvek.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;

struct Property_Case {
  const char* class_name;
  const char* property;
};

// Names the failing row as class and property in GoogleTest's output.
void PrintTo(const Property_Case& c, std::ostream* os) { *os << c.class_name << "." << c.property; }

const Property_Case kProperties[] = {
    {"Morvek.GPS_Reading", "Latitude"},     {"Morvek.GPS_Reading", "Longitude"},
    {"Morvek.GPS_Reading", "Speed"},        {"Morvek.GPS_Reading", "Direction"},
    {"Morvek.GPS_Reading", "GMT"},          {"Morvek.Geocoded_Point", "Latitude"},
    {"Morvek.Geocoded_Point", "Longitude"}, {"Morvek.Geocoded_Circle", "Radius"},
};

class Non_Finite_Value : public ::testing::TestWithParam<Property_Case> {};

TEST_P(Non_Finite_Value, IsRefusedWithOverflowAndTheOldValueStays) {
  const Property_Case& c = GetParam();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // NaN and the infinities come as Single, Double and Date, so a setter that checks only one kind
  // of value fails here.
  const Variant refused[] = {
      Variant(std::nanf("")),       Variant(kInf),         Variant(-kInf),
      Variant(std::nan("")),        Variant(double{kInf}), Variant::Date(std::nan("")),
      Variant::Date(-double{kInf}),
  };
  Object_Ref object = Create_Object(c.class_name);
  // 12.5 has an exact binary form and must be accepted by every property listed, GMT included.
  // Setting it first means that a refusal which reset the property to its initial value would
  // show.
  object.Put(c.property, Variant(12.5f));
  const double before = object.Get(c.property).To_Double();
  for (const Variant& value : refused) {
    EXPECT_EQ(Error_Number_Of([&] { object.Put(c.property, value); }), 6) << value.To_String();
    // The same object takes all the refused values in turn. A NaN that got in would fail this too,
    // since NaN equals nothing, itself included.
    EXPECT_EQ(object.Get(c.property).To_Double(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Setters, Non_Finite_Value, ::testing::ValuesIn(kProperties));

// Calls the typed setters directly, not by name. A setter must check its value before it marks the
// object as changed, or a refused value would leave a new object looking modified.
TEST(Non_Finite_Value, RefusedValuesLeaveTheChangedFlagAsItWas) {
  auto reading = GPS_Reading::Create();
  EXPECT_EQ(Error_Number_Of([&] { reading->Set_Direction(std::nanf("")); }), 6);
  auto point = Geocoded_Point::Create();
  EXPECT_EQ(Error_Number_Of([&] { point->Set_Latitude(-std::numeric_limits<float>::infinity()); }),
            6);
  EXPECT_FALSE(reading->Changed());
  EXPECT_FALSE(point->Changed());
}

TEST(Non_Finite_Value, GmtOutsideTheDateRangeIsRefusedAndItsEndsAccepted) {
  auto reading = GPS_Reading::Create();
  // These are all finite, so a check for NaN and infinity alone would let them through; the last
  // two lie just beyond the accepted ends.
  for (double serial : {1e300, -1e300, 2958466.0, -657435.0})
    EXPECT_EQ(Error_Number_Of([&] { reading->Set_GMT(serial); }), 6) << serial;
  EXPECT_EQ(reading->GMT(), GPS_Reading::Initial_GMT);
  // The upper end includes the time of day: 2958465.5 is accepted, while 2958466.0 above is
  // refused. Each value must read back exactly.
  for (double serial : {-657434.0, 2958465.5}) {
    reading->Set_GMT(serial);
    EXPECT_EQ(reading->GMT(), serial);
  }
}

}  // namespace
}  // namespace morvek
