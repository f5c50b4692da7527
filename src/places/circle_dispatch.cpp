// Geocoded_Circle: by-name members, their descriptions and registration as
// "Morvek.Geocoded_Circle".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/geocoded_circle.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_region.hpp"

namespace morvek {
namespace {

// Opens Geocoded_Circle to callers who know its members only by name. The namespace-scope
// registration ties the class to its text name, and one shared table pairs each member name with a
// pointer to the ordinary C++ method. Invoke and Describe both read that table, so an entry added
// there becomes callable and described in one step.
const detail::Class_Registration<Geocoded_Circle> registration("Morvek.Geocoded_Circle");

const detail::Member_Table<Geocoded_Circle>& Members() {
  using C = Geocoded_Circle;
  // Built on the first call and kept for the rest of the run. A function-local static is
  // initialized once even when threads race for it, and it is ready whenever another static
  // initializer asks for it.
  static const auto table = [] {
    detail::Member_Table<C> t;
    // One member pointer makes an entry without a setter; Name, Radius and Center pass a second
    // pointer for assignment.
    t.Property("Id", &C::Id, "0: circles are not stored");
    t.Property("Name", &C::Name, &C::Set_Name, "The circle's name");
    t.Method("Inside", &C::Inside, {{"pt", "Geocoded_Point"}},
             "True when the Geocoded_Point pt lies strictly inside (91 without a centre or "
             "point)");
    t.Method("Overlaps", &C::Overlaps, {{"region", "Geocoded_Region"}}, "Always False");
    t.Property("Area", &C::Area, "Square statute miles (6 on overflow)");
    t.Property("Extreme_North", &C::Extreme_North,
               "Northernmost latitude, degrees (91 without a centre)");
    t.Property("Extreme_South", &C::Extreme_South,
               "Southernmost latitude, degrees (91 without a centre)");
    t.Property("Extreme_East", &C::Extreme_East,
               "Easternmost longitude, degrees (91 without a centre)");
    t.Property("Extreme_West", &C::Extreme_West,
               "Westernmost longitude, degrees (91 without a centre)");
    t.Property("Radius", &C::Radius, &C::Set_Radius, "Radius in statute miles");
    t.Object_Property("Center", &C::Center, &C::Set_Center,
                      "The centre, a Geocoded_Point held (not copied); 13 for another object");
    t.Property("XML", &C::XML, "The GEOCODED_CIRCLE element (91 without a centre)");
    return t;
  }();
  return table;
}

}  // namespace

// The object is handed over with each call, so the table holds no per-circle state and serves
// every circle.
Variant Geocoded_Circle::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_Circle::Describe() const { return Members().Describe(); }

}  // namespace morvek
