// Every class reached by name refuses more arguments than a member takes (450), before
// the member runs, and still takes its optional arguments as the missing marker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/morvek.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;

// One row is a member reached in one way. The same name can stand twice with different limits, as
// Latitude does: 0 arguments for a Get, 1 for a Put.
struct Member_Case {
  const char* class_name;
  const char* member;
  Invoke_Kind kind;
  std::size_t max_args;  // a Put's value counts as one
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Member_Case; without it a failing row would print as raw bytes.
void PrintTo(const Member_Case& c, std::ostream* os) { *os << c.class_name << "." << c.member; }

constexpr Invoke_Kind Get = Invoke_Kind::Get, Put = Invoke_Kind::Put,
                      Put_Ref = Invoke_Kind::Put_Ref, Method = Invoke_Kind::Method;

// The limits count optional arguments too: Distance_To of a reading stands at 2 although one
// argument is enough. A Put row must name a property that can also be read, because the first test
// compares its value before and after.
const Member_Case kCases[] = {
    {"Morvek.GPS_Reading", "Latitude", Get, 0},
    {"Morvek.GPS_Reading", "Latitude", Put, 1},
    {"Morvek.GPS_Reading", "Distance_To", Method, 2},
    {"Morvek.GPS_Reading", "ETE", Method, 3},
    {"Morvek.GPS_Reading", "Relative_Velocity", Method, 3},
    {"Morvek.GPS_Reading", "Save", Method, 0},
    {"Morvek.GPS_Reading", "XML", Get, 0},
    {"Morvek.Geocoded_Point", "Name", Put, 1},
    {"Morvek.Geocoded_Point", "Distance_To", Method, 1},
    {"Morvek.Geocoded_Point", "Delete", Method, 0},
    {"Morvek.Geocoded_Region", "Region_Type", Put, 1},
    {"Morvek.Geocoded_Region", "Inside", Method, 1},
    {"Morvek.Geocoded_Circle", "Radius", Put, 1},
    {"Morvek.Geocoded_Circle", "Center", Put_Ref, 1},
    {"Morvek.Geocoded_Circle", "Extreme_North", Get, 0},
    {"Morvek.Geocoded_Polygon", "Points", Get, 0},
    {"Morvek.Geocoded_Polygon", "Overlaps", Method, 1},
    {"Morvek.Geocoded_PointSet", "Add", Method, 4},
    {"Morvek.Geocoded_PointSet", "", Get, 1},
    {"Morvek.Geocoded_PointSet", "Count", Get, 0},
    {"Morvek.Event_Type", "Load_by_Id", Method, 1},
    {"Morvek.Geocoded_Event", "GPS", Put_Ref, 1},
    {"Morvek.Geocoded_Event", "Notes", Put, 1},
    {"Morvek.Geocoded_Event", "Load_From_XML", Method, 1},
    {"Morvek.Geocoded_EventSet", "Load_by_Filter", Method, 3},
    {"Morvek.Geocoded_EventSet", "Add", Method, 4},
    {"Morvek.Geocoded_EventSet", "Count_by_Observer", Get, 0},
    {"Morvek.Database", "ConnectionString", Put, 1},
    {"Morvek.XML_Document", "setProperty", Method, 2},
    {"Morvek.XML_Document", "documentElement", Get, 0},
    {"Morvek.GPS", "Mode", Put, 1},
    {"Morvek.GPS", "Disable", Method, 0},
};

class Member_Argument_Count : public ::testing::TestWithParam<Member_Case> {};

TEST_P(Member_Argument_Count, OneMoreThanTheMemberTakesRaises450AndRunsNothing) {
  const Member_Case& c = GetParam();
  Object_Ref object = Create_Object(c.class_name);
  const std::string before = c.kind == Put ? object.Get(c.member).To_String() : "";
  // One above the limit: two values for a Put of Latitude, three for Distance_To, one for Save.
  Args args(c.max_args + 1, Variant(std::int32_t{7}));
  // A Put_Ref assigns an object, so the list is filled with one. It is of the receiver's own
  // class, not always what the property wants (Center gets a circle), which must not matter
  // because the count is refused first.
  if (c.kind == Put_Ref) args.assign(c.max_args + 1, Variant(Create_Object(c.class_name)));
  // Caught by hand instead of through Error_Number_Of because the description is checked as well
  // as the number.
  try {
    object.Get_Object()->Invoke(c.member, c.kind, args);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 450);
    EXPECT_EQ(e.Description(), "Wrong number of arguments or invalid property assignment");
  }
  // Had the Put run, the property could now read 7. The other kinds have no value to compare, so
  // for them the error alone is checked.
  if (c.kind == Put) {
    EXPECT_EQ(object.Get(c.member).To_String(), before);
  }
}

TEST_P(Member_Argument_Count, AsManyMissingMarkersAsItTakesAreNoCountError) {
  const Member_Case& c = GetParam();
  Object_Ref object = Create_Object(c.class_name);
  // A missing marker fills a place and is counted: Distance_To gets two, exactly its limit. Where
  // the limit is 0 the list is empty and the member, Save for one, is really invoked.
  Args args(c.max_args, Variant::Missing());
  // Required arguments given as missing fail in the member (5, 13, 91), not the count.
  EXPECT_NE(Error_Number_Of([&] { object.Get_Object()->Invoke(c.member, c.kind, args); }), 450);
}

INSTANTIATE_TEST_SUITE_P(Classes, Member_Argument_Count, ::testing::ValuesIn(kCases));

TEST(Member_Argument_Count, OptionalTrailingArgumentsStillWork) {
  Object_Ref a = Create_Object("Morvek.GPS_Reading");
  Object_Ref b = Create_Object("Morvek.GPS_Reading");
  b.Put("Latitude", Variant(1.0f));
  const float great_circle = a.Call("Distance_To", {Variant(b)}).To_Single();
  // Leaving the optional argument out and passing the marker for it must give the identical
  // Single, hence no tolerance.
  EXPECT_EQ(a.Call("Distance_To", {Variant(b), Variant::Missing()}).To_Single(), great_circle);
  EXPECT_EQ(Error_Number_Of([&] { a.Get("Latitude", {Variant(1), Variant(2)}); }), 450);
  // Variant() is Empty, not the missing marker; five arguments where two are allowed are refused
  // through Call just as through Invoke.
  EXPECT_EQ(Error_Number_Of([&] {
              a.Call("Distance_To", {Variant(b), Variant(), Variant(), Variant(), Variant()});
            }),
            450);
}

}  // namespace
}  // namespace morvek
