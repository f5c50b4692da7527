// Every argument that takes an object whose members are read by name refuses what is no
// object the same way, whichever class it belongs to: Empty (an unset argument) and
// Nothing raise 91, a value of another kind 13. (The point's Distance_To once raised 13
// for Empty where the reading's raised 91.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/morvek.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

struct Late_Bound_Case {
  const char* class_name;
  const char* member;
  int further_args;  // arguments after the object, passed as zeros
};

constexpr Late_Bound_Case Cases[] = {
    {"Morvek.GPS_Reading", "Copy_To", 0},
    {"Morvek.GPS_Reading", "Equals", 0},
    {"Morvek.GPS_Reading", "Bearing_To", 0},
    {"Morvek.GPS_Reading", "Distance_To", 1},
    {"Morvek.GPS_Reading", "Relative_Motion_Components", 2},
    {"Morvek.GPS_Reading", "Relative_Velocity", 2},
    {"Morvek.GPS_Reading", "ETE", 0},
    {"Morvek.GPS_Reading", "VMG", 0},
    {"Morvek.GPS_Reading", "Load_from_Recordset", 0},
    {"Morvek.GPS_Reading", "Load_from_XMLDOM", 0},
    {"Morvek.Geocoded_Point", "Distance_To", 0},
    {"Morvek.Geocoded_Point", "Bearing_To", 0},
    {"Morvek.Geocoded_Point", "Copy_To", 0},
    {"Morvek.Geocoded_Point", "Equals", 0},
    {"Morvek.Geocoded_Point", "Load_from_Recordset", 0},
    {"Morvek.Geocoded_PointSet", "Load_from_Recordset", 0},
    {"Morvek.Geocoded_Event", "Copy_To", 0},
    {"Morvek.Geocoded_Event", "Equals", 0},
    {"Morvek.Geocoded_Event", "Load_from_Recordset", 0},
    {"Morvek.Geocoded_Event", "Load_from_XMLDOM", 0},
    {"Morvek.Geocoded_EventSet", "Load_from_Recordset", 0},
    {"Morvek.Event_Type", "Load_from_Recordset", 0},
};

TEST(Late_Bound_Arguments, NoObjectIsRefusedAlikeEverywhere) {
  struct Not_An_Object {
    const char* what;
    Variant value;
    std::int32_t error;
  };
  const std::vector<Not_An_Object> values = {
      {"Empty", Variant(), error_number::Object_Not_Set},
      {"Nothing", Variant(Object_Ref()), error_number::Object_Not_Set},
      {"a number", Variant(std::int16_t{3}), error_number::Type_Mismatch},
      {"text", Variant("Raleigh"), error_number::Type_Mismatch},
      {"Null", Variant::Null(), error_number::Type_Mismatch},
  };
  for (const Late_Bound_Case& c : Cases) {
    for (const Not_An_Object& v : values) {
      SCOPED_TRACE(std::string(c.class_name) + "." + c.member + " with " + v.what);
      Object_Ref object = Create_Object(c.class_name);
      Args args{v.value};
      for (int i = 0; i < c.further_args; ++i) args.push_back(Variant(std::int16_t{0}));
      Expect_Error(v.error, [&] { object.Call(c.member, args); });
    }
  }
}

}  // namespace
}  // namespace morvek::test
