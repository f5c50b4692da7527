// Geofence_Region: by-name members and registration as "Morvek.Geofence_Region".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/geofence_region.hpp"

namespace morvek {
namespace {

using detail::Put_Value;
using detail::Require_Args;

const detail::Class_Registration<Geofence_Region> registration("Morvek.Geofence_Region");

// The position of an object with Latitude and Longitude, read by name.
std::pair<double, double> Position_Of(const Variant& a) {
  const Object_Ref other = detail::Object_Argument(a);
  const double latitude = other.Get("Latitude").To_Double();
  return {latitude, other.Get("Longitude").To_Double()};
}

detail::Member_Table<Geofence_Region> Build_Table() {
  using R = Geofence_Region;
  detail::Member_Table<R> t;
  t.Get("Id", 0, [](R& r, Args&) { return Variant(r.Id()); });
  t.Get("Name", 0, [](R& r, Args&) { return Variant(r.Name()); });
  t.Put("Name", 1, [](R& r, Args& a) {
    r.Set_Name(Put_Value(a).To_String());
    return Variant();
  });
  t.Get("Kind", 0, [](R& r, Args&) { return Variant(r.Kind()); });
  t.Get("GeoJSON", 0, [](R& r, Args&) { return Variant(r.GeoJSON()); });
  t.Put("GeoJSON", 1, [](R& r, Args& a) {
    r.Load_From_GeoJSON(Put_Value(a).To_String());
    return Variant();
  });
  t.Method("Load_From_GeoJSON", 1, [](R& r, Args& a) {
    Require_Args(a, 1);
    r.Load_From_GeoJSON(a[0].To_String());
    return Variant();
  });
  t.Get("Properties", 0, [](R& r, Args&) { return Variant(r.Properties()); });
  t.Method("Set_Circle", 3, [](R& r, Args& a) {
    Require_Args(a, 3);
    r.Set_Circle(a[0].To_Double(), a[1].To_Double(), a[2].To_Double());
    return Variant();
  });
  t.Method("Inside", 1, [](R& r, Args& a) {
    Require_Args(a, 1);
    const auto [latitude, longitude] = Position_Of(a[0]);
    return Variant(r.Contains(latitude, longitude));
  });
  t.Method("Contains", 2, [](R& r, Args& a) {
    Require_Args(a, 2);
    return Variant(r.Contains(a[0].To_Double(), a[1].To_Double()));
  });
  t.Method("Distance_To_Boundary", 1, [](R& r, Args& a) {
    Require_Args(a, 1);
    const auto [latitude, longitude] = Position_Of(a[0]);
    return Variant(r.Distance_To_Boundary(latitude, longitude));
  });
  t.Get("Square_Metres", 0, [](R& r, Args&) { return Variant(r.Square_Metres()); });
  t.Get("Perimeter_Metres", 0, [](R& r, Args&) { return Variant(r.Perimeter_Metres()); });
  t.Get("Area", 0, [](R& r, Args&) { return Variant(r.Area()); });
  t.Get("Extreme_North", 0, [](R& r, Args&) { return Variant(r.Extreme_North()); });
  t.Get("Extreme_South", 0, [](R& r, Args&) { return Variant(r.Extreme_South()); });
  t.Get("Extreme_East", 0, [](R& r, Args&) { return Variant(r.Extreme_East()); });
  t.Get("Extreme_West", 0, [](R& r, Args&) { return Variant(r.Extreme_West()); });
  t.Get("XML", 0, [](R& r, Args&) { return Variant(r.XML()); });
  t.Method("Load_by_Id", 1, [](R& r, Args& a) {
    Require_Args(a, 1);
    return Variant(r.Load_by_Id(a[0].To_Long()));
  });
  t.Method("Load_from_SQL", 1, [](R& r, Args& a) {
    Require_Args(a, 1);
    r.Load_from_SQL(a[0].To_String());
    return Variant();
  });
  t.Method("Load_from_Recordset", 1, [](R& r, Args& a) {
    Require_Args(a, 1);
    r.Load_from_Recordset(detail::Object_Argument(a[0]));
    return Variant();
  });
  t.Method("Save", 0, [](R& r, Args&) { return Variant(r.Save()); });
  t.Method("Delete", 0, [](R& r, Args&) { return Variant(r.Delete()); });
  return t;
}

}  // namespace

Variant Geofence_Region::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const detail::Member_Table<Geofence_Region> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
