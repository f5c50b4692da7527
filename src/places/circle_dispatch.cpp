// Geocoded_Circle: by-name members and registration as "Morvek.Geocoded_Circle".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/geocoded_circle.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_region.hpp"

namespace morvek {
namespace {

using detail::Put_Value;
using detail::Require_Args;
using detail::Typed_Object_Argument;

// Constructed during static initialisation, so no function in this file has to be called for it.
// The language leaves its order against namespace-scope objects in other source files open, so the
// constructor must not count on those being ready.
const detail::Class_Registration<Geocoded_Circle> registration("Morvek.Geocoded_Circle");

// Each entry ties a member name and an invoke kind to a lambda that unpacks the arguments, calls
// the typed member and wraps the result in a Variant. A put has nothing to report and returns an
// empty Variant. Id, Area, the extremes and XML have only a Get entry, so this table offers no way
// to assign them.
detail::Member_Table<Geocoded_Circle> Build_Table() {
  detail::Member_Table<Geocoded_Circle> t;
  t.Get("Id", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Id()); });
  t.Get("Name", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Name()); });
  t.Put("Name", 1, [](Geocoded_Circle& c, Args& a) {
    c.Set_Name(Put_Value(a).To_String());
    return Variant();
  });
  t.Method("Inside", 1, [](Geocoded_Circle& c, Args& a) {
    // The argument check has to stay ahead of the a[0] below, which reads the list by position.
    Require_Args(a, 1);
    return Variant(c.Inside(Typed_Object_Argument<Geocoded_Point>(a[0])));
  });
  t.Method("Overlaps", 1, [](Geocoded_Circle& c, Args& a) {
    Require_Args(a, 1);
    // Geocoded_Circle::Overlaps ignores its argument, but the conversion to a region still runs
    // first, so an error raised there reaches the caller instead of False.
    return Variant(c.Overlaps(Typed_Object_Argument<Geocoded_Region>(a[0])));
  });
  t.Get("Area", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Area()); });
  t.Get("Extreme_North", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Extreme_North()); });
  t.Get("Extreme_South", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Extreme_South()); });
  t.Get("Extreme_East", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Extreme_East()); });
  t.Get("Extreme_West", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Extreme_West()); });
  t.Get("Radius", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.Radius()); });
  t.Put("Radius", 1, [](Geocoded_Circle& c, Args& a) {
    c.Set_Radius(Put_Value(a).To_Single());
    return Variant();
  });
  t.Get("Center", 0, [](Geocoded_Circle& c, Args&) { return Variant(Object_Ref(c.Center())); });
  // Center is entered under Put_Ref, not Put as Name and Radius are, because the value is an
  // object reference.
  t.Put_Ref("Center", 1, [](Geocoded_Circle& c, Args& a) {
    c.Set_Center(Typed_Object_Argument<Geocoded_Point>(Put_Value(a)));
    return Variant();
  });
  t.Get("XML", 0, [](Geocoded_Circle& c, Args&) { return Variant(c.XML()); });
  return t;
}

}  // namespace

Variant Geocoded_Circle::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  // Built once, on the first call, and shared by every circle. That is why the lambdas take the
  // object as a parameter and capture nothing.
  static const detail::Member_Table<Geocoded_Circle> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
