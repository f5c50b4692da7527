// Geofence_Monitor: by-name members, their descriptions and registration as
// "Morvek.Geofence_Monitor".

#include <optional>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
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

using M = Geofence_Monitor;

// Makes a Geofence_Monitor usable by name: a table built on first use maps member names to typed
// calls, and Invoke and Describe both read it. Readings arrive as loosely typed objects;
// Check_Reading turns one into a Geofence_Fix, passes it to the monitor's Check and wraps the
// resulting events. The Check and Events members share that path, Events by walking a track item
// by item. Connect goes the other way and forwards typed events to the members of a sink object by
// name.
const detail::Class_Registration<Geofence_Monitor> registration("Morvek.Geofence_Monitor");

// A member of `object` when it has one, else Empty.
Variant Optional_Member(const Object_Ref& object, const char* name) {
  // Only Member_Not_Found turns into Empty; other errors are rethrown, so a getter that fails is
  // not mistaken for an absent member.
  try {
    return object.Get(name);
  } catch (const Error& e) {
    if (e.Number() == error_number::Member_Not_Found) return Variant();
    throw;
  }
}

// Empty and Null both mean unknown. A value of 0 is still known and comes back as 0, so an error
// estimate of zero stays distinct from no estimate.
std::optional<double> Known(const Variant& v) {
  if (v.Is_Empty() || v.Is_Null()) return std::nullopt;
  return v.To_Double();
}

// Checks one reading (any object with Latitude, Longitude and GMT) and adds its events to
// `out`; a reading whose Locked is False is skipped.
void Check_Reading(M& monitor, const Object_Ref& reading, const std::string& observer,
                   Collection& out) {
  const Variant locked = Optional_Member(reading, "Locked");
  // A missing Locked counts as locked. The test comes before the position is read, so an unlocked
  // reading may lack Latitude, Longitude or GMT without raising an error.
  if (!locked.Is_Empty() && !locked.To_Boolean()) return;
  Geofence_Fix fix;
  // The conversions finish before monitor.Check runs, so a reading that raises here adds no fix to
  // the observer's stream.
  fix.latitude = reading.Get("Latitude").To_Double();
  fix.longitude = reading.Get("Longitude").To_Double();
  fix.gmt = reading.Get("GMT").To_Date();
  fix.hdop = Known(Optional_Member(reading, "HDOP"));
  fix.error_latitude = Known(Optional_Member(reading, "Error_Latitude"));
  fix.error_longitude = Known(Optional_Member(reading, "Error_Longitude"));
  // The event object receives the caller's own reading; Connect_Sink has just the fix and must
  // build a reading from it.
  for (const Geofence_Event& e : monitor.Check(fix, observer))
    out.Add(Variant(detail::Geofence_Event_Object(e, reading)));
}

// The items of a set, a collection or an array.
std::vector<Variant> Items_Of(const Variant& track) {
  if (track.Is_Object()) return Enumerate(Object_Argument(track));
  const Variant_Array& array = track.As_Array();
  std::vector<Variant> items;
  // The second index runs fastest: bounds 0 to 1 and 1 to 3 give (0,1), (0,2), (0,3), (1,1) and so
  // on. A dimension whose upper bound is below its lower one gives no items.
  for (std::int32_t i = array.Lower_Bound(1); i <= array.Upper_Bound(1); ++i)
    for (std::int32_t j = array.Lower_Bound(2); j <= array.Upper_Bound(2); ++j)
      items.push_back(array.At(i, j));
  return items;
}

Object_Ref Track_Events(M& m, Variant& track, const std::optional<std::string>& observer) {
  auto out = Collection::Create();
  // The items are listed first, then checked in that order. If one raises, the events gathered so
  // far do not reach the caller, although the monitor has already been given the earlier readings.
  for (const Variant& item : Items_Of(track)) {
    Object_Ref object = Object_Argument(item);
    // A geocoded event stands for its reading, in its observer's stream.
    const Variant reading = Optional_Member(object, "GPS");
    if (reading.Is_Object()) {
      // An observer passed by the caller overrides the event's own. Without one, Observer is
      // fetched with plain Get, so its absence is an error and does not fall back to the unnamed
      // stream.
      const std::string own = observer ? *observer : object.Get("Observer").To_String();
      Check_Reading(m, reading.To_Object(), own, *out);
    } else {
      // An omitted observer means the stream keyed by the empty string, the same default that
      // Check and Watch use.
      Check_Reading(m, object, observer.value_or(""), *out);
    }
  }
  return Object_Ref(out);
}

std::int32_t Load_Stored_Regions(M& m) {
  std::int32_t added = 0;
  detail::Load_Record_From_SQL("SELECT * FROM GEOFENCE_REGIONS ORDER BY GEOFENCE_REGION_ID",
                               [&](const Object_Ref& rs) {
                                 while (!detail::At_End(rs)) {
                                   // Each row needs a new region: the monitor holds regions by
                                   // shared pointer, so refilling one object would also change the
                                   // region added for the row before.
                                   auto region = Geofence_Region::Create();
                                   region->Load_from_Recordset(rs);
                                   m.Add_Region(region);
                                   ++added;
                                   detail::Move_Next(rs);
                                 }
                               });
  return added;
}

double Connect_Sink(M& m, const Object_Ref& sink) {
  // Refused here, at connection time, so that the mistake does not surface later in the middle of
  // an event.
  if (sink.Is_Nothing()) Raise(error_number::Object_Not_Set);
  // The handlers capture the sink by value and so keep it referenced as long as they exist. The
  // member name is kept as a bare pointer, which holds because the names passed below are string
  // literals.
  auto call = [sink](const char* member) {
    return [sink, member](const Geofence_Event& e) {
      // The order Region, Fix, Time must match the parameters declared for the Enter, Exit and
      // Dwell events in the table.
      Args args{Variant(Object_Ref(e.region)), Variant(detail::Reading_Of(e.fix)),
                Variant::Date(e.time)};
      sink.Call(member, args);
    };
  };
  // The id travels as a double, which is exact up to 2^53; Disconnect casts it back.
  return static_cast<double>(m.Connect({call("Enter"), call("Exit"), call("Dwell")}));
}

const detail::Member_Table<M>& Members() {
  // One table serves all monitors and is initialised once, even with concurrent first calls. The
  // lambdas therefore capture nothing and receive the monitor as their first argument.
  static const auto table = [] {
    detail::Member_Table<M> t;
    t.Method("Add_Region", &M::Add_Region, {{"region", "Geofence_Region"}},
             "Watches the region (again: takes its current geometry); 91 for Nothing");
    t.Method("Remove_Region", &M::Remove_Region, {{"region", "Geofence_Region"}},
             "Stops watching the region and forgets its states");
    t.Property("Region_Count", &M::Region_Count, "How many regions are watched");
    t.Property(
        "Regions",
        [](const M& m) {
          // A new Collection is built on each read, so adding to it or removing from it does not
          // change what is watched.
          auto all = Collection::Create();
          for (const auto& region : m.Regions()) all->Add(Variant(Object_Ref(region)));
          return Object_Ref(all);
        },
        "The watched regions in the order added, as a Collection");
    t.Method(
        "Clear",
        [](M& m) {
          for (const auto& region : m.Regions()) m.Remove_Region(region);
        },
        "Stops watching every region");
    t.Property("Hysteresis_Metres", &M::Hysteresis_Metres, &M::Set_Hysteresis_Metres,
               "A fix decides in or out only this far from the boundary or more (default 0)");
    t.Property("Accuracy_Factor", &M::Accuracy_Factor, &M::Set_Accuracy_Factor,
               "The band is at least this many times the fix's 1-sigma error (default 2)");
    t.Property("Metres_Per_HDOP", &M::Metres_Per_HDOP, &M::Set_Metres_Per_HDOP,
               "The 1-sigma error per unit of HDOP when no error estimate is known (default 5)");
    t.Property("Dwell_Seconds", &M::Dwell_Seconds, &M::Set_Dwell_Seconds,
               "Dwell is raised this long after Enter, once per stay; 0 (default) for none");
    t.Method(
        "Check",
        [](M& m, Variant& reading, std::optional<std::string> observer) {
          auto out = Collection::Create();
          Check_Reading(m, Object_Argument(reading), observer.value_or(""), *out);
          return Object_Ref(out);
        },
        {{"Reading", "Object"}, Optional_Argument("Observer", "String")},
        "The events this fix (any object with Latitude, Longitude, GMT; Locked, HDOP, "
        "Error_Latitude, Error_Longitude when known) decides, as a Collection");
    t.Method(
        "Events",
        [](M& m, Variant& track, std::optional<std::string> observer) {
          return Track_Events(m, track, observer);
        },
        {{"Track", "Variant"}, Optional_Argument("Observer", "String")},
        "The events of a track (a set, a collection or an array of readings, or of "
        "geocoded events in their observers' streams), as a Collection");
    t.Method(
        "Load_GeoJSON",
        [](M& m, std::string text) {
          // The whole text is parsed before the first Add_Region, so a text that raises an error
          // leaves the watched set as it was.
          const auto regions = Geofence_Region::All_From_GeoJSON(text);
          for (const auto& region : regions) m.Add_Region(region);
          return static_cast<std::int32_t>(regions.size());
        },
        {"text"}, "Watches every region of a GeoJSON text; how many (5 with where and why)");
    t.Method(
        "Load_Regions", [](M& m) { return Load_Stored_Regions(m); },
        "Watches every region of GEOFENCE_REGIONS; how many");
    t.Method(
        "Reset",
        [](M& m, std::optional<std::string> observer) {
          // Omitted and empty differ here: no argument resets all streams, while an empty string
          // resets just the unnamed one.
          if (observer)
            m.Reset(*observer);
          else
            m.Reset();
        },
        {Optional_Argument("Observer", "String")},
        "Forgets every observer's stream (or one): its next fix starts a new one");
    t.Method(
        "Connect", [](M& m, Object_Ref sink) { return Connect_Sink(m, sink); },
        {{"sink", "Object"}},
        "Calls the sink's Enter, Exit and Dwell (Region, Fix, Time) for each event; an "
        "id for Disconnect");
    t.Method(
        "Disconnect", [](M& m, double id) { m.Disconnect(static_cast<std::uint64_t>(id)); }, {"id"},
        "Ends a connection Connect made");
    t.Method(
        "Watch",
        [](M& m, std::shared_ptr<GPS> gps, std::optional<std::string> observer) {
          m.Watch(gps, observer.value_or(""));
        },
        {{"gps", "GPS"}, Optional_Argument("Observer", "String")},
        "Checks every locked NewReading of the GPS as a fix of Observer (91 for Nothing)");
    t.Method("Unwatch", &M::Unwatch, "Stops checking the watched GPS");
    t.Event("Enter", {{"Region", "Geofence_Region"}, {"Fix", "GPS_Reading"}, {"Time", "Date"}},
            "The track crossed into the region at Time");
    t.Event("Exit", {{"Region", "Geofence_Region"}, {"Fix", "GPS_Reading"}, {"Time", "Date"}},
            "The track crossed out of the region at Time");
    t.Event("Dwell", {{"Region", "Geofence_Region"}, {"Fix", "GPS_Reading"}, {"Time", "Date"}},
            "The track has been inside for Dwell_Seconds since Enter");
    return t;
  }();
  return table;
}

}  // namespace

Variant Geofence_Monitor::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geofence_Monitor::Describe() const { return Members().Describe(); }

}  // namespace morvek
