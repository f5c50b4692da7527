// The by-name members of GPS_Reading, as a host reaches them through Object_Ref.
// Arguments arrive by reference: Relative_Motion_Components and Relative_Velocity write
// their results into the caller's argument slots as Singles, each as soon as it is known.
// Optional metric arguments may be left off the end or passed as the missing marker.
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "geodesy/geodesic_members.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/invalid_metric.hpp"
#include "readings/reading_navigation.hpp"
#include "readings/sentence_rules_argument.hpp"

namespace morvek {
namespace {

using Table = detail::Member_Table<GPS_Reading>;
using detail::Arg;
using detail::Arg_Missing;
using detail::Put_Value;
using detail::Require_Args;

// An optional metric argument: its default when missing, else its value as a Long.
std::int32_t Metric(Args& args, std::size_t i, std::int32_t fallback) {
  return Arg_Missing(args, i) ? fallback : Arg(args, i).To_Long();
}

void Add_Record_Members(Table& t) {
  t.Get("Id", 0, [](GPS_Reading& r, Args&) { return Variant(r.Id()); });
  t.Get("Latitude", 0, [](GPS_Reading& r, Args&) { return Variant(r.Latitude()); });
  t.Put("Latitude", 1, [](GPS_Reading& r, Args& args) {
    r.Set_Latitude(Put_Value(args).To_Single());
    return Variant();
  });
  t.Get("Longitude", 0, [](GPS_Reading& r, Args&) { return Variant(r.Longitude()); });
  t.Put("Longitude", 1, [](GPS_Reading& r, Args& args) {
    r.Set_Longitude(Put_Value(args).To_Single());
    return Variant();
  });
  t.Get("Speed", 0, [](GPS_Reading& r, Args&) { return Variant(r.Speed()); });
  t.Put("Speed", 1, [](GPS_Reading& r, Args& args) {
    r.Set_Speed(Put_Value(args).To_Single());
    return Variant();
  });
  t.Get("Direction", 0, [](GPS_Reading& r, Args&) { return Variant(r.Direction()); });
  t.Put("Direction", 1, [](GPS_Reading& r, Args& args) {
    r.Set_Direction(Put_Value(args).To_Single());
    return Variant();
  });
  t.Get("GMT", 0, [](GPS_Reading& r, Args&) { return Variant::Date(r.GMT()); });
  t.Put("GMT", 1, [](GPS_Reading& r, Args& args) {
    r.Set_GMT(Put_Value(args).To_Date());
    return Variant();
  });
  t.Get("Locked", 0, [](GPS_Reading& r, Args&) { return Variant(r.Locked()); });
  t.Put("Locked", 1, [](GPS_Reading& r, Args& args) {
    r.Set_Locked(Put_Value(args).To_Boolean());
    return Variant();
  });
  t.Method("Copy_To", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    r.Copy_To(args[0]);
    return Variant();
  });
  t.Method("Equals", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return Variant(r.Equals(args[0]));
  });
}

void Add_Navigation_Members(Table& t) {
  t.Method("Bearing_To", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return Variant(r.Bearing_To(args[0]));
  });
  t.Method("Distance_To", 2, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return Variant(r.Distance_To(args[0], Metric(args, 1, Distance_GreatCircle)));
  });
  t.Method("Relative_Motion_Components", 3, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 3);
    const Object_Ref other = detail::Object_Argument(args[0]);
    args[1] = Variant(detail::Latitude_Rate(r, other));
    args[2] = Variant(detail::Longitude_Rate(r, other));
    return Variant();
  });
  t.Method("Relative_Velocity", 3, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 3);
    const Object_Ref other = detail::Object_Argument(args[0]);
    const float lat_rate = detail::Latitude_Rate(r, other);
    const float lon_rate = detail::Longitude_Rate(r, other);
    args[2] = Variant(detail::Relative_Direction(lat_rate, lon_rate));
    args[1] = Variant(detail::Relative_Speed(lat_rate, lon_rate));
    return Variant();
  });
  t.Method("ETE", 3, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    // Both metrics are converted before any arithmetic, as arguments are.
    const std::int32_t time_metric = Metric(args, 1, Time_Rendezvous);
    const std::int32_t distance_metric = Metric(args, 2, Distance_GreatCircle);
    return Variant(r.ETE(args[0], time_metric, distance_metric));
  });
  t.Method("VMG", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return Variant(r.VMG(args[0]));
  });
}

void Add_Storage_Members(Table& t) {
  t.Method("Load_by_Id", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return Variant(r.Load_by_Id(args[0].To_Long()));
  });
  t.Method("Load_from_SQL", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    r.Load_from_SQL(args[0].To_String());
    return Variant();
  });
  t.Method("Load_from_Recordset", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    r.Load_from_Recordset(detail::Object_Argument(args[0]));
    return Variant();
  });
  t.Method("Save", 0, [](GPS_Reading& r, Args&) { return Variant(r.Save()); });
  t.Method("Delete", 0, [](GPS_Reading& r, Args&) { return Variant(r.Delete()); });
}

void Add_Text_Members(Table& t) {
  t.Method("Load_from_NMEA", 2, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    // Rules: optional, 0 when left off.
    std::int32_t rules = Arg_Missing(args, 1) ? 0 : detail::Sentence_Rules_Argument(Arg(args, 1));
    return Variant(r.Load_from_NMEA(args[0].To_String(), rules));
  });
  t.Get("XML", 0, [](GPS_Reading& r, Args&) { return Variant(r.XML()); });
  t.Method("Load_From_XML", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return r.Load_From_XML(args[0].To_String());
  });
  t.Method("Load_from_XMLDOM", 1, [](GPS_Reading& r, Args& args) {
    Require_Args(args, 1);
    return r.Load_from_XMLDOM(detail::Object_Argument(args[0]));
  });
}

const Table& Members() {
  static const Table table = [] {
    Table t;
    Add_Record_Members(t);
    Add_Navigation_Members(t);
    detail::Add_Geodesic_Members(t);
    Add_Storage_Members(t);
    Add_Text_Members(t);
    return t;
  }();
  return table;
}

}  // namespace

Variant GPS_Reading::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

}  // namespace morvek
