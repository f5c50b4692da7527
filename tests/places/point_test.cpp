// Geocoded_Point: fields, changed flag, copy, comparison, navigation and XML.

#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/conversions.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/gps_reading.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

// Exercises a point in memory, without storing it. Comparison, copy, distance and bearing take
// their other object as a variant and reach its members by name, so a reading or a host object can
// stand in for a point, and an absent member or a Null shows up as an error number or as an
// unequal result. Distance follows the curved earth, whereas bearing treats degrees as a plain
// grid.
TEST(Geocoded_Point, NewPointIsResetAndWritesDefaultXml) {
  auto p = Geocoded_Point::Create();
  EXPECT_EQ(p->Id(), -1);
  EXPECT_EQ(p->Name(), "");
  EXPECT_EQ(p->Latitude(), 0.0f);
  EXPECT_EQ(p->Longitude(), 0.0f);
  EXPECT_FALSE(p->Changed());
  EXPECT_EQ(p->XML(),
            "<GEOCODED_POINT><ID>-1</ID><NAME></NAME><LATITUDE>0</LATITUDE>"
            "<LONGITUDE>0</LONGITUDE></GEOCODED_POINT>");
}

TEST(Geocoded_Point, XmlEscapesNameAndWritesExactFloats) {
  auto p = Make_Point(35.7339f, -78.7478f, "Tom & Jerry <home>");
  // The coordinates print as the short decimals that were assigned. Widening the floats to double
  // before printing would bring out extra digits.
  EXPECT_EQ(p->XML(),
            "<GEOCODED_POINT><ID>-1</ID><NAME>Tom &amp; Jerry &lt;home&gt;</NAME>"
            "<LATITUDE>35.7339</LATITUDE><LONGITUDE>-78.7478</LONGITUDE></GEOCODED_POINT>");
}

TEST(Geocoded_Point, EverySetterMarksChangedEvenWithTheSameValue) {
  for (const char* member : {"Name", "Latitude", "Longitude"}) {
    // Each member gets a new point, because the flag stays set once any setter has run.
    auto p = Geocoded_Point::Create();
    Object_Ref ref(p);
    // These are the values a new point already has, so the setter does not compare old with new. A
    // Save after such an assignment therefore writes.
    ref.Put(member, std::string_view(member) == "Name" ? Variant("") : Variant(0.0f));
    EXPECT_TRUE(p->Changed()) << member;
  }
}

TEST(Geocoded_Point, ByNameMembersIgnoreLetterCase) {
  Object_Ref p = Create_Object("Morvek.Geocoded_Point");
  p.Put("name", Variant("Depot"));
  // A Double goes in and a Single comes out: the property converts on assignment.
  p.Put("LATITUDE", Variant(12.5));
  EXPECT_EQ(p.Get("Name").To_String(), "Depot");
  EXPECT_EQ(p.Get("latitude").Type(), Variant_Type::Single);
  EXPECT_EQ(p.Get("Latitude").To_Single(), 12.5f);
  EXPECT_EQ(p.Get("ID").To_Long(), -1);
  // Id can be read by name but has no by-name setter, so the assignment is reported as an unknown
  // member.
  EXPECT_EQ(Error_Number_Of([&] { p.Put("Id", Variant(std::int32_t{4})); }),
            error_number::Member_Not_Found);
}

TEST(Geocoded_Point, EqualsComparesCoordinatesOnly) {
  auto a = Make_Point(10, 20, "a");
  struct Case {
    float latitude, longitude;
    bool equal;
  } cases[] = {{10, 20, true}, {10, 21, false}, {11, 20, false}, {10.000001f, 20, false}};
  for (const Case& c : cases) {
    Variant other = As_Variant(Make_Point(c.latitude, c.longitude, "different name"));
    EXPECT_EQ(a->Equals(other), c.equal) << c.latitude << "," << c.longitude;
  }
}

TEST(Geocoded_Point, EqualsTreatsNullAsUnequalAndFailsOnMissingMembers) {
  auto a = Make_Point(10, 20);
  // The longitude matches, so the Null latitude alone makes the result False. Bearing_To raises an
  // error for such a host instead.
  Variant nulls = As_Variant(std::make_shared<Host_Position>(Variant::Null(), Variant(20.0f)));
  EXPECT_FALSE(a->Equals(nulls));
  // A Double and an integer equal the point's Single values, since numbers are compared by value
  // and not by type.
  Variant host = As_Variant(std::make_shared<Host_Position>(Variant(10.0), Variant(20)));
  EXPECT_TRUE(a->Equals(host));
  Variant nothing{Object_Ref()};
  EXPECT_EQ(Error_Number_Of([&] { a->Equals(nothing); }), error_number::Object_Not_Set);
}

TEST(Geocoded_Point, CopyToANewPointCopiesNameAndCoordinatesButNotId) {
  auto source = Make_Point(1.5f, -2.5f, "copied");
  auto target = Geocoded_Point::Create();
  Variant destination = As_Variant(target);
  source->Copy_To(destination);
  EXPECT_EQ(target->Name(), "copied");
  EXPECT_EQ(target->Latitude(), 1.5f);
  EXPECT_EQ(target->Longitude(), -2.5f);
  EXPECT_EQ(target->Id(), -1);
  // The target is marked as changed, so its next Save stores the copy.
  EXPECT_TRUE(target->Changed());
}

TEST(Geocoded_Point, CopyToAReadingFailsOnNameBeforeAssigningAnything) {
  auto reading = GPS_Reading::Create();
  Variant destination = As_Variant(reading);
  // A reading has no Name. Copy_To assigns that member first, so the error arrives before either
  // coordinate is touched; assigning the coordinates first would leave a half-copied reading.
  EXPECT_EQ(Error_Number_Of([&] { Make_Point(5, 6, "x")->Copy_To(destination); }),
            error_number::Member_Not_Found);
  EXPECT_EQ(reading->Latitude(), 0.0f);
  EXPECT_FALSE(reading->Changed());
}

TEST(Geocoded_Point, DistanceOfOneDegreeOfLatitudeIsSymmetric) {
  auto south = Make_Point(35, -80);
  auto north = Make_Point(36, -80);
  Variant to_north = As_Variant(north), to_south = As_Variant(south);
  const float miles = south->Distance_To(to_north);
  EXPECT_NEAR(miles, 69.09, 0.01);
  // The tolerance allows for rounding in the trigonometry. The swapped call below must match
  // exactly.
  EXPECT_NEAR(miles, detail::Degrees_To_Miles(1.0f), 1e-3);
  EXPECT_EQ(north->Distance_To(to_south), miles);
}

// Guards the arc cosine domain fault: equal positions used to fail instead of giving 0.
TEST(Geocoded_Point, DistanceBetweenEqualPositionsIsZero) {
  // For equal positions the cosine of the angle should be 1, but rounding can lift it slightly
  // above, where the arc cosine is undefined. Several latitudes are tried because each one rounds
  // differently.
  for (float latitude : {0.0f, 35.7339f, -89.9f, 90.0f}) {
    auto a = Make_Point(latitude, -78.7478f);
    Variant same = As_Variant(Make_Point(latitude, -78.7478f));
    EXPECT_EQ(a->Distance_To(same), 0.0f) << latitude;
  }
}

TEST(Geocoded_Point, DistanceAndBearingAcceptAReadingOrAHostObject) {
  auto point = Make_Point(35, -80);
  auto reading = GPS_Reading::Create();
  reading->Set_Latitude(35);
  reading->Set_Longitude(-80);
  Variant third = As_Variant(Make_Point(36, -79));
  EXPECT_EQ(point->Distance_To(third), reading->Distance_To(third));
  EXPECT_EQ(point->Bearing_To(third), reading->Bearing_To(third));
  // 36 and -79 are exact both as Double and as Single, so the results can be compared without a
  // tolerance.
  Variant host = As_Variant(std::make_shared<Host_Position>(Variant(36.0), Variant(-79.0)));
  EXPECT_EQ(point->Distance_To(host), point->Distance_To(third));
  EXPECT_EQ(point->Bearing_To(host), point->Bearing_To(third));
}

TEST(Geocoded_Point, NavigationFailsWithoutAnObjectOrItsMembers) {
  auto point = Make_Point(35, -80);
  Variant nothing{Object_Ref()};
  EXPECT_EQ(Error_Number_Of([&] { point->Distance_To(nothing); }), error_number::Object_Not_Set);
  EXPECT_EQ(Error_Number_Of([&] { point->Bearing_To(nothing); }), error_number::Object_Not_Set);
  // A region is a valid object but lacks the coordinates, which gives a different error from an
  // empty reference.
  Variant region{Create_Object("Morvek.Geocoded_Region")};
  EXPECT_EQ(Error_Number_Of([&] { point->Distance_To(region); }), error_number::Member_Not_Found);
  Variant null_latitude =
      As_Variant(std::make_shared<Host_Position>(Variant::Null(), Variant(0.0f)));
  EXPECT_EQ(Error_Number_Of([&] { point->Bearing_To(null_latitude); }),
            error_number::Invalid_Use_Of_Null);
}

TEST(Geocoded_Point, BearingFollowsTheCompassOnThePlainGrid) {
  // One degree north and one east give exactly 45, although a degree of longitude is shorter than
  // one of latitude at this position. Equal positions have no direction, and the fixed answer for
  // them is 180.
  struct Case {
    float latitude, longitude, bearing;
  } cases[] = {{11, 20, 0},   {10, 21, 90}, {9, 20, 180},  {10, 19, 270},
               {10, 20, 180}, {11, 21, 45}, {11, 19, 315}, {9, 19, 225}};
  auto from = Make_Point(10, 20);
  for (const Case& c : cases) {
    Variant to = As_Variant(Make_Point(c.latitude, c.longitude));
    EXPECT_NEAR(from->Bearing_To(to), c.bearing, 1e-4) << c.latitude << "," << c.longitude;
  }
}

TEST(Geocoded_Point, ByNameCallsPassArgumentsAndReturnKinds) {
  Object_Ref a = Create_Object("Morvek.Geocoded_Point");
  a.Put("Latitude", Variant(1.0f));
  Object_Ref b = Create_Object("Morvek.Geocoded_Point");
  Variant d = a.Call("Distance_To", {Variant(b)});
  EXPECT_EQ(d.Type(), Variant_Type::Single);
  EXPECT_NEAR(d.To_Single(), detail::Degrees_To_Miles(1.0f), 1e-3);
  // The second point still lies at 0, 0, one degree due south of the first.
  EXPECT_EQ(a.Call("Bearing_To", {Variant(b)}).To_Single(), 180.0f);
  EXPECT_EQ(a.Call("Equals", {Variant(b)}).Type(), Variant_Type::Boolean);
  // A by-name call without its argument is rejected, not treated as a comparison with nothing.
  EXPECT_EQ(Error_Number_Of([&] { a.Call("Equals"); }), error_number::Invalid_Procedure_Call);
}

}  // namespace
}  // namespace morvek::places_test
