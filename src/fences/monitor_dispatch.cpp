// Geofence_Monitor: by-name members and registration as "Morvek.Geofence_Monitor".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "fences/geofence_event_object.hpp"
#include "morvek/collection.hpp"
#include "morvek/error.hpp"
#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"
#include "morvek/gps.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

using detail::Put_Value;
using detail::Require_Args;
using M = Geofence_Monitor;

const detail::Class_Registration<Geofence_Monitor> registration("Morvek.Geofence_Monitor");

// A member of `object` when it has one, else Empty.
Variant Optional_Member(const Object_Ref& object, const char* name) {
  try {
    return object.Get(name);
  } catch (const Error& e) {
    if (e.Number() == error_number::Member_Not_Found) return Variant();
    throw;
  }
}

std::optional<double> Known(const Variant& v) {
  if (v.Is_Empty() || v.Is_Null()) return std::nullopt;
  return v.To_Double();
}

// Checks one reading (any object with Latitude, Longitude and GMT) and adds its events to
// `out`; a reading whose Locked is False is skipped.
void Check_Reading(M& monitor, const Object_Ref& reading, const std::string& observer,
                   Collection& out) {
  const Variant locked = Optional_Member(reading, "Locked");
  if (!locked.Is_Empty() && !locked.To_Boolean()) return;
  Geofence_Fix fix;
  fix.latitude = reading.Get("Latitude").To_Double();
  fix.longitude = reading.Get("Longitude").To_Double();
  fix.gmt = reading.Get("GMT").To_Date();
  fix.hdop = Known(Optional_Member(reading, "HDOP"));
  fix.error_latitude = Known(Optional_Member(reading, "Error_Latitude"));
  fix.error_longitude = Known(Optional_Member(reading, "Error_Longitude"));
  for (const Geofence_Event& e : monitor.Check(fix, observer))
    out.Add(Variant(detail::Geofence_Event_Object(e, reading)));
}

// The items of a set, a collection or an array.
std::vector<Variant> Items_Of(const Variant& track) {
  if (track.Is_Object()) return Enumerate(detail::Object_Argument(track));
  const Variant_Array& array = track.As_Array();
  std::vector<Variant> items;
  for (std::int32_t i = array.Lower_Bound(1); i <= array.Upper_Bound(1); ++i)
    for (std::int32_t j = array.Lower_Bound(2); j <= array.Upper_Bound(2); ++j)
      items.push_back(array.At(i, j));
  return items;
}

std::string Observer_Argument(Args& a, std::size_t i) {
  return detail::Arg_Missing(a, i) ? std::string() : detail::Arg(a, i).To_String();
}

detail::Member_Table<M> Build_Table() {
  detail::Member_Table<M> t;
  t.Method("Add_Region", 1, [](M& m, Args& a) {
    Require_Args(a, 1);
    m.Add_Region(detail::Typed_Object_Argument<Geofence_Region>(a[0]));
    return Variant();
  });
  t.Method("Remove_Region", 1, [](M& m, Args& a) {
    Require_Args(a, 1);
    m.Remove_Region(detail::Typed_Object_Argument<Geofence_Region>(a[0]));
    return Variant();
  });
  t.Get("Region_Count", 0, [](M& m, Args&) { return Variant(m.Region_Count()); });
  t.Method("Clear", 0, [](M& m, Args&) {
    for (const auto& region : m.Regions()) m.Remove_Region(region);
    return Variant();
  });
  t.Get("Regions", 0, [](M& m, Args&) {
    auto all = Collection::Create();
    for (const auto& region : m.Regions()) all->Add(Variant(Object_Ref(region)));
    return Variant(Object_Ref(all));
  });
  auto setting = [&t](const char* name, double (M::*get)() const noexcept, void (M::*set)(double)) {
    t.Get(name, 0, [get](M& m, Args&) { return Variant((m.*get)()); });
    t.Put(name, 1, [set](M& m, Args& a) {
      (m.*set)(Put_Value(a).To_Double());
      return Variant();
    });
  };
  setting("Hysteresis_Metres", &M::Hysteresis_Metres, &M::Set_Hysteresis_Metres);
  setting("Accuracy_Factor", &M::Accuracy_Factor, &M::Set_Accuracy_Factor);
  setting("Metres_Per_HDOP", &M::Metres_Per_HDOP, &M::Set_Metres_Per_HDOP);
  setting("Dwell_Seconds", &M::Dwell_Seconds, &M::Set_Dwell_Seconds);
  t.Method("Check", 2, [](M& m, Args& a) {
    Require_Args(a, 1);
    auto out = Collection::Create();
    Check_Reading(m, detail::Object_Argument(a[0]), Observer_Argument(a, 1), *out);
    return Variant(Object_Ref(out));
  });
  t.Method("Events", 2, [](M& m, Args& a) {
    Require_Args(a, 1);
    const bool by_event = detail::Arg_Missing(a, 1);
    const std::string observer = Observer_Argument(a, 1);
    auto out = Collection::Create();
    for (const Variant& item : Items_Of(a[0])) {
      Object_Ref object = detail::Object_Argument(item);
      // A geocoded event stands for its reading, in its observer's stream.
      const Variant reading = Optional_Member(object, "GPS");
      if (reading.Is_Object()) {
        const std::string own = by_event ? object.Get("Observer").To_String() : observer;
        Check_Reading(m, reading.To_Object(), own, *out);
      } else {
        Check_Reading(m, object, observer, *out);
      }
    }
    return Variant(Object_Ref(out));
  });
  t.Method("Load_GeoJSON", 1, [](M& m, Args& a) {
    Require_Args(a, 1);
    const auto regions = Geofence_Region::All_From_GeoJSON(a[0].To_String());
    for (const auto& region : regions) m.Add_Region(region);
    return Variant(static_cast<std::int32_t>(regions.size()));
  });
  t.Method("Load_Regions", 0, [](M& m, Args&) {
    std::int32_t added = 0;
    detail::Load_Record_From_SQL("SELECT * FROM GEOFENCE_REGIONS ORDER BY GEOFENCE_REGION_ID",
                                 [&](const Object_Ref& rs) {
                                   while (!detail::At_End(rs)) {
                                     auto region = Geofence_Region::Create();
                                     region->Load_from_Recordset(rs);
                                     m.Add_Region(region);
                                     ++added;
                                     detail::Move_Next(rs);
                                   }
                                 });
    return Variant(added);
  });
  t.Method("Reset", 1, [](M& m, Args& a) {
    if (detail::Arg_Missing(a, 0))
      m.Reset();
    else
      m.Reset(a[0].To_String());
    return Variant();
  });
  t.Method("Connect", 1, [](M& m, Args& a) {
    Require_Args(a, 1);
    const Object_Ref sink = detail::Object_Argument(a[0]);
    auto call = [sink](const char* member) {
      return [sink, member](const Geofence_Event& e) {
        Args args{Variant(Object_Ref(e.region)), Variant(detail::Reading_Of(e.fix)),
                  Variant::Date(e.time)};
        sink.Call(member, args);
      };
    };
    const std::uint64_t id = m.Connect({call("Enter"), call("Exit"), call("Dwell")});
    return Variant(static_cast<double>(id));
  });
  t.Method("Disconnect", 1, [](M& m, Args& a) {
    Require_Args(a, 1);
    m.Disconnect(static_cast<std::uint64_t>(a[0].To_Double()));
    return Variant();
  });
  t.Method("Watch", 2, [](M& m, Args& a) {
    Require_Args(a, 1);
    m.Watch(detail::Typed_Object_Argument<GPS>(a[0]), Observer_Argument(a, 1));
    return Variant();
  });
  t.Method("Unwatch", 0, [](M& m, Args&) {
    m.Unwatch();
    return Variant();
  });
  return t;
}

}  // namespace

Variant Geofence_Monitor::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const detail::Member_Table<Geofence_Monitor> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
