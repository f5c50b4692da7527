// Geocoded_Polygon: by-name members and registration as "Morvek.Geocoded_Polygon".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "morvek/geocoded_polygon.hpp"
#include "morvek/geocoded_region.hpp"

namespace morvek {
namespace {

using detail::Put_Value;
using detail::Require_Args;
using detail::Typed_Object_Argument;

// Exposes a polygon to callers that know only member names. The table built here turns each name
// into a call on the typed class, and Invoke runs that table against this polygon. Name is the
// only property with a Put entry; the measurements, the extremes and the points can be read but
// not assigned by name.
const detail::Class_Registration<Geocoded_Polygon> registration("Morvek.Geocoded_Polygon");

detail::Member_Table<Geocoded_Polygon> Build_Table() {
  detail::Member_Table<Geocoded_Polygon> t;
  t.Get("Id", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Id()); });
  t.Get("Name", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Name()); });
  t.Put("Name", 1, [](Geocoded_Polygon& p, Args& a) {
    p.Set_Name(Put_Value(a).To_String());
    return Variant();
  });
  t.Method("Inside", 1, [](Geocoded_Polygon& p, Args& a) {
    Require_Args(a, 1);
    // Unlike Distance_To on a point, this needs a true Geocoded_Point: another object with
    // Latitude and Longitude raises Type mismatch. Nothing is let through as a null pointer, so
    // Inside itself has to deal with null.
    return Variant(p.Inside(Typed_Object_Argument<Geocoded_Point>(a[0])));
  });
  t.Method("Overlaps", 1, [](Geocoded_Polygon& p, Args& a) {
    Require_Args(a, 1);
    // The same rule applies with Geocoded_Region as the required class, and Nothing again arrives
    // as null.
    return Variant(p.Overlaps(Typed_Object_Argument<Geocoded_Region>(a[0])));
  });
  t.Get("Area", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Area()); });
  t.Get("Extreme_North", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Extreme_North()); });
  t.Get("Extreme_South", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Extreme_South()); });
  t.Get("Extreme_East", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Extreme_East()); });
  t.Get("Extreme_West", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.Extreme_West()); });
  // The typed pointer is wrapped in an Object_Ref so that the host can go on calling the set's
  // members by name.
  t.Get("Points", 0, [](Geocoded_Polygon& p, Args&) { return Variant(Object_Ref(p.Points())); });
  t.Get("XML", 0, [](Geocoded_Polygon& p, Args&) { return Variant(p.XML()); });
  return t;
}

}  // namespace

Variant Geocoded_Polygon::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  // The first call builds the table, and later calls on any polygon reuse it.
  static const detail::Member_Table<Geocoded_Polygon> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
