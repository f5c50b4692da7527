// Geocoded_Point: by-name members and registration as "Morvek.Geocoded_Point".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "geodesy/geodesic_members.hpp"
#include "morvek/geocoded_point.hpp"

namespace morvek {
namespace {

using detail::Put_Value;
using detail::Require_Args;

const detail::Class_Registration<Geocoded_Point> registration("Morvek.Geocoded_Point");

detail::Member_Table<Geocoded_Point> Build_Table() {
  detail::Member_Table<Geocoded_Point> t;
  t.Get("Id", 0, [](Geocoded_Point& p, Args&) { return Variant(p.Id()); });
  t.Get("Name", 0, [](Geocoded_Point& p, Args&) { return Variant(p.Name()); });
  t.Put("Name", 1, [](Geocoded_Point& p, Args& a) {
    p.Set_Name(Put_Value(a).To_String());
    return Variant();
  });
  t.Get("Latitude", 0, [](Geocoded_Point& p, Args&) { return Variant(p.Latitude()); });
  t.Put("Latitude", 1, [](Geocoded_Point& p, Args& a) {
    p.Set_Latitude(Put_Value(a).To_Single());
    return Variant();
  });
  t.Get("Longitude", 0, [](Geocoded_Point& p, Args&) { return Variant(p.Longitude()); });
  t.Put("Longitude", 1, [](Geocoded_Point& p, Args& a) {
    p.Set_Longitude(Put_Value(a).To_Single());
    return Variant();
  });
  t.Method("Copy_To", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    p.Copy_To(a[0]);
    return Variant();
  });
  t.Method("Equals", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    return Variant(p.Equals(a[0]));
  });
  t.Method("Distance_To", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    return Variant(p.Distance_To(a[0]));
  });
  t.Method("Bearing_To", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    return Variant(p.Bearing_To(a[0]));
  });
  t.Method("Load_by_Id", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    return Variant(p.Load_by_Id(a[0].To_Long()));
  });
  t.Method("Load_from_Recordset", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    p.Load_from_Recordset(detail::Object_Argument(a[0]));
    return Variant();
  });
  t.Method("Load_from_SQL", 1, [](Geocoded_Point& p, Args& a) {
    Require_Args(a, 1);
    p.Load_from_SQL(a[0].To_String());
    return Variant();
  });
  t.Method("Save", 0, [](Geocoded_Point& p, Args&) { return Variant(p.Save()); });
  t.Method("Delete", 0, [](Geocoded_Point& p, Args&) { return Variant(p.Delete()); });
  t.Get("XML", 0, [](Geocoded_Point& p, Args&) { return Variant(p.XML()); });
  detail::Add_Geodesic_Members(t);
  return t;
}

}  // namespace

Variant Geocoded_Point::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const detail::Member_Table<Geocoded_Point> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
