// Geocoded_Region: the generic region's constant answers, its tag and its XML, and the
// typed arguments of the region members.

#include <gtest/gtest.h>

#include "morvek/geocoded_region.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

// A new generic region has -1 for both its identifier and its type, and the XML writes the type as
// a number, not as a name.
TEST(Geocoded_Region, NewRegionWritesItsDefaults) {
  Object_Ref r = Create_Object("Morvek.Geocoded_Region");
  EXPECT_EQ(r.Get("Id").To_Long(), -1);
  EXPECT_EQ(r.Get("Region_Type").To_Long(), Geocoded_Region_Invalid);
  EXPECT_EQ(r.Get("XML").To_String(),
            "<GEOCODED_REGION><ID>-1</ID><NAME></NAME><REGION_TYPE>-1</REGION_TYPE>"
            "</GEOCODED_REGION>");
}

TEST(Geocoded_Region, TypeIsATagThatChangesNoGeometry) {
  Object_Ref r = Create_Object("Morvek.Geocoded_Region");
  r.Put("Name", Variant("A & B"));
  // The polygon tag is written as 2 in the XML, but it gives the region no outline: the geometry
  // members below still answer as they do for an untagged region.
  r.Put("Region_Type", Variant(std::int32_t{Geocoded_Region_Polygon}));
  EXPECT_EQ(r.Get("XML").To_String(),
            "<GEOCODED_REGION><ID>-1</ID><NAME>A &amp; B</NAME><REGION_TYPE>2</REGION_TYPE>"
            "</GEOCODED_REGION>");
  Object_Ref pt(Make_Point(0, 0));
  EXPECT_FALSE(r.Call("Inside", {Variant(pt)}).To_Boolean());
  for (const char* member :
       {"Area", "Extreme_North", "Extreme_South", "Extreme_East", "Extreme_West"}) {
    Variant v = r.Get(member);
    // The kind is checked as well as the value, because a zero of another numeric kind could pass
    // the value check alone.
    EXPECT_EQ(v.Type(), Variant_Type::Single) << member;
    EXPECT_EQ(v.To_Single(), 0.0f) << member;
  }
  // An Integer is accepted where a Long was used above, and the number comes back unchanged both
  // from the property and in the XML.
  r.Put("Region_Type", Variant(std::int16_t{7}));
  EXPECT_EQ(r.Get("Region_Type").To_Long(), 7);
  EXPECT_NE(r.Get("XML").To_String().find("<REGION_TYPE>7</REGION_TYPE>"), std::string::npos);
}

TEST(Geocoded_Region, InsideAndOverlapsAreFalseForAnyPointOrRegionOrNothing) {
  Object_Ref r = Create_Object("Morvek.Geocoded_Region");
  // The braces matter: with parentheses this line would declare a function instead of a variable.
  Variant nothing{Object_Ref()};
  EXPECT_FALSE(r.Call("Inside", {Variant(Object_Ref(Make_Point(1, 2)))}).To_Boolean());
  EXPECT_FALSE(r.Call("Inside", {nothing}).To_Boolean());
  EXPECT_FALSE(r.Call("Overlaps", {Variant(Create_Object("Morvek.Geocoded_Region"))}).To_Boolean());
  // Even a region compared with itself does not overlap, since the answer does not depend on the
  // argument.
  EXPECT_FALSE(r.Call("Overlaps", {Variant(r)}).To_Boolean());
  // Nothing is accepted as an argument here and gives False. That differs from an object of the
  // wrong class, which is refused.
  EXPECT_FALSE(r.Call("Overlaps", {nothing}).To_Boolean());
}

// The region members declare their arguments as a point and a generic region: every
// region class refuses other objects, and values that are no object, with Type mismatch.
TEST(Region_Members, RefuseArgumentsOfTheWrongClass) {
  for (const char* region_class :
       {"Morvek.Geocoded_Region", "Morvek.Geocoded_Circle", "Morvek.Geocoded_Polygon"}) {
    // The circle and polygon are left as created. A polygon without vertices answers False when
    // given Nothing, yet it must still refuse a wrong class, so the class check comes before the
    // vertex count.
    Object_Ref r = Create_Object(region_class);
    // Circles and polygons are refused too, although they share the region members. Overlaps wants
    // the generic region class itself.
    for (const char* wrong :
         {"Morvek.Geocoded_Circle", "Morvek.Geocoded_Polygon", "Morvek.Geocoded_Point"}) {
      EXPECT_EQ(Error_Number_Of([&] { r.Call("Overlaps", {Variant(Create_Object(wrong))}); }),
                error_number::Type_Mismatch)
          << region_class << " Overlaps " << wrong;
    }
    // A plain number fails with the same error as an object of the wrong class.
    EXPECT_EQ(Error_Number_Of([&] { r.Call("Overlaps", {Variant(5)}); }),
              error_number::Type_Mismatch);
    EXPECT_EQ(Error_Number_Of(
                  [&] { r.Call("Inside", {Variant(Create_Object("Morvek.Geocoded_Region"))}); }),
              error_number::Type_Mismatch)
        << region_class;
    EXPECT_EQ(Error_Number_Of([&] { r.Call("Inside", {Variant("point")}); }),
              error_number::Type_Mismatch);
    // Leaving the argument out is a different error from passing a wrong one: the call is invalid
    // before there is a kind to check.
    EXPECT_EQ(Error_Number_Of([&] { r.Call("Inside"); }), error_number::Invalid_Procedure_Call);
  }
}

// The starting identifier depends on the class: -1 for the generic region but 0 for the circle and
// the polygon. Code that treats -1 as meaning a new region would misread the other two.
TEST(Region_Members, EveryRegionClassHasTheSharedMembersAndItsOwnId) {
  struct Case {
    const char* region_class;
    std::int32_t id;
  } cases[] = {{"Morvek.Geocoded_Region", -1},
               {"Morvek.Geocoded_Circle", 0},
               {"Morvek.Geocoded_Polygon", 0}};
  for (const Case& c : cases) {
    Object_Ref r = Create_Object(c.region_class);
    EXPECT_EQ(r.Get("id").To_Long(), c.id) << c.region_class;
    r.Put("Name", Variant("named"));
    EXPECT_EQ(r.Get("Name").To_String(), "named");
    // A generic region is the argument class that the three classes accept, and the answer is
    // False for each of them.
    EXPECT_FALSE(
        r.Call("Overlaps", {Variant(Create_Object("Morvek.Geocoded_Region"))}).To_Boolean());
  }
  // Only the generic region carries the kind tag.
  EXPECT_EQ(Error_Number_Of([] { Create_Object("Morvek.Geocoded_Circle").Get("Region_Type"); }),
            error_number::Member_Not_Found);
  EXPECT_EQ(Error_Number_Of([] { Create_Object("Morvek.Geocoded_Polygon").Get("Region_Type"); }),
            error_number::Member_Not_Found);
}

}  // namespace
}  // namespace morvek::places_test
