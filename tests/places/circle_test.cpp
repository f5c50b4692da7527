// Geocoded_Circle: flat-grid containment, area, extremes, the shared centre and XML.

#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/conversions.hpp"
#include "morvek/geocoded_circle.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_region.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

// Builds a circle about a fresh point that only the circle holds. The radius is in miles and is
// passed on as given, so the tests below can hand in a negative one.
std::shared_ptr<Geocoded_Circle> Circle(float latitude, float longitude, float radius) {
  auto c = Geocoded_Circle::Create();
  c->Set_Center(Make_Point(latitude, longitude));
  c->Set_Radius(radius);
  return c;
}

TEST(Geocoded_Circle, InsideTestsDegreesOnTheFlatGrid) {
  struct Case {
    float latitude, longitude;
    bool inside;
  } cases[] = {
      {35.1f, -80, true},                    // 0.1 degree is about 6.9 miles
      {35.2f, -80, false},                   // about 13.8 miles
      {35, -79.9f, true},                    // longitude counts as much as latitude
      {35, -80.2f, false}, {35, -80, true},  // the centre
  };
  auto c = Circle(35, -80, 10);
  for (const Case& k : cases)
    EXPECT_EQ(c->Inside(Make_Point(k.latitude, k.longitude)), k.inside)
        << k.latitude << "," << k.longitude;
}

// Containment is a strict "less than", so a distance equal to the radius is outside, and with
// radius 0 even the centre fails (0 < 0). Centring on 0, 0 keeps the offset exactly equal to edge;
// about 35 the addition would round and blur the boundary.
TEST(Geocoded_Circle, BoundaryIsOutsideAndRadiusZeroHoldsNothing) {
  auto c = Circle(0, 0, 10);
  const float edge = detail::Miles_To_Degrees(10);
  EXPECT_FALSE(c->Inside(Make_Point(edge, 0)));
  EXPECT_FALSE(c->Inside(Make_Point(0, -edge)));
  // The next float towards zero is the largest one below the edge, so one step in the last bit
  // changes the answer.
  EXPECT_TRUE(c->Inside(Make_Point(std::nextafter(edge, 0.0f), 0)));
  c->Set_Radius(0);
  EXPECT_FALSE(c->Inside(Make_Point(0, 0)));
}

// The hexadecimal literals pin every bit of the result, so doing the sum in another precision or
// order may fail here. The EXPECT_NEAR lines give the same values in readable form.
TEST(Geocoded_Circle, ExtremesAddAndSubtractTheRadiusInDegrees) {
  auto c = Circle(35, -80, 10);
  // 10 miles are 0x1.28686cp-3 degrees (0.144730419); each extreme is rounded once.
  EXPECT_NEAR(detail::Miles_To_Degrees(10), 0.1447, 1e-4);
  EXPECT_EQ(c->Extreme_North(), 0x1.192868p+5f);  // 35.1447296
  EXPECT_EQ(c->Extreme_South(), 0x1.16d798p+5f);  // 34.8552704
  EXPECT_EQ(c->Extreme_East(), -0x1.3f6bccp+6f);  // -79.8552704
  EXPECT_EQ(c->Extreme_West(), -0x1.409434p+6f);  // -80.1447296
  EXPECT_NEAR(c->Extreme_North(), 35.14, 0.01);
  EXPECT_NEAR(c->Extreme_West(), -80.14, 0.01);
}

// With -10 miles, Extreme_North is 35 - 0.1447 = 34.8553 and Extreme_South is 35.1447, so north
// lies below south. Code that takes the extremes as an ordered box must allow for this.
TEST(Geocoded_Circle, NegativeRadiusActsAsItsSizeButSwapsTheExtremes) {
  auto c = Circle(35, -80, -10);
  EXPECT_TRUE(c->Inside(Make_Point(35.1f, -80)));
  EXPECT_FLOAT_EQ(c->Area(), Circle(0, 0, 10)->Area());
  EXPECT_LT(c->Extreme_North(), c->Extreme_South());
  EXPECT_LT(c->Extreme_East(), c->Extreme_West());
}

// 500 miles are about 7.24 degrees, which gives a north of about 96.7 and an east of about 186.7,
// neither of them a valid coordinate.
TEST(Geocoded_Circle, ExtremesAreNeitherClampedNorWrapped) {
  auto c = Circle(89.5f, 179.5f, 500);
  EXPECT_GT(c->Extreme_North(), 90.0f);
  EXPECT_GT(c->Extreme_East(), 180.0f);
}

TEST(Geocoded_Circle, AreaIsPiRSquaredAndNeedsNoCentre) {
  auto c = Geocoded_Circle::Create();
  EXPECT_EQ(c->Area(), 0.0f);
  c->Set_Radius(2);
  EXPECT_NEAR(c->Area(), 12.566, 1e-3);
  EXPECT_EQ(c->Area(), 0x1.921fb6p+3f);  // 4 times the float pi, 12.566371
  // The square, 1e40, is beyond a float's largest value of about 3.4e38; the result must be an
  // Overflow error and not infinity.
  c->Set_Radius(1e20f);
  EXPECT_EQ(Error_Number_Of([&] { c->Area(); }), error_number::Overflow);
}

TEST(Geocoded_Circle, TheCentreIsSharedNotCopied) {
  auto center = Make_Point(35, -80);
  auto c = Geocoded_Circle::Create();
  c->Set_Center(center);
  c->Set_Radius(10);
  auto probe = Make_Point(40, -80);
  EXPECT_FALSE(c->Inside(probe));
  // Moving the point through the caller's own reference moves the circle: the probe was 5 degrees
  // from the centre and is now on it. A Set_Center that copied would fail here.
  center->Set_Latitude(40);
  EXPECT_TRUE(c->Inside(probe));
  EXPECT_NEAR(c->Extreme_North(), 40.14, 0.01);
  Object_Ref ref(c);
  EXPECT_TRUE(ref.Get("Center").To_Object() == Object_Ref(center));
}

TEST(Geocoded_Circle, MembersThatReadTheCentreFailUntilOneIsSet) {
  Object_Ref c = Create_Object("Morvek.Geocoded_Circle");
  c.Put("Radius", Variant(5.0f));
  EXPECT_TRUE(c.Get("Center").To_Object().Is_Nothing());
  for (const char* member :
       {"Extreme_North", "Extreme_South", "Extreme_East", "Extreme_West", "XML"})
    EXPECT_EQ(Error_Number_Of([&] { c.Get(member); }), error_number::Object_Not_Set) << member;
  // The argument is a real point, so the error can only come from the unset centre.
  Variant pt{Object_Ref(Make_Point(0, 0))};
  EXPECT_EQ(Error_Number_Of([&] { c.Call("Inside", {pt}); }), error_number::Object_Not_Set);
  EXPECT_EQ(c.Get("Area").To_Single(), 0x1.3a28c6p+6f);  // 25 times the float pi, 78.5398178
  EXPECT_FALSE(c.Call("Overlaps", {Variant(Object_Ref())}).To_Boolean());

  // Now the centre is set, so the same error number must come from the missing argument.
  c.Put_Ref("Center", Object_Ref(Make_Point(1, 1)));
  Variant nothing{Object_Ref()};
  EXPECT_EQ(Error_Number_Of([&] { c.Call("Inside", {nothing}); }), error_number::Object_Not_Set);
  // Putting Nothing is allowed and clears the centre, while an object of another class is refused
  // as a type mismatch.
  c.Put_Ref("Center", Object_Ref());
  EXPECT_TRUE(c.Get("Center").To_Object().Is_Nothing());
  EXPECT_EQ(Error_Number_Of([&] { c.Put_Ref("Center", Create_Object("Morvek.GPS_Reading")); }),
            error_number::Type_Mismatch);
}

TEST(Geocoded_Circle, XmlEndsWithTheCentresWholeElement) {
  // The name holds markup characters so that a circle which escaped the centre's finished XML a
  // second time would not match.
  auto center = Make_Point(35, -80, "c<1>");
  auto c = Geocoded_Circle::Create();
  c->Set_Name("Ring & Co");
  c->Set_Radius(2.5f);
  c->Set_Center(center);
  EXPECT_EQ(c->XML(), "<GEOCODED_CIRCLE><ID>0</ID><NAME>Ring &amp; Co</NAME><RADIUS>2.5</RADIUS>" +
                          center->XML() + "</GEOCODED_CIRCLE>");
}

TEST(Geocoded_Circle, OverlapsIsFalseEvenForACoveringRegion) {
  Object_Ref c(Circle(0, 0, 1));
  Object_Ref world = Create_Object("Morvek.Geocoded_Region");
  world.Put("Region_Type", Variant(std::int32_t{Geocoded_Region_Circle}));
  EXPECT_FALSE(c.Call("Overlaps", {Variant(world)}).To_Boolean());
}

}  // namespace
}  // namespace morvek::places_test
