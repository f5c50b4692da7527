// Geofence events by name.

#include "fences/geofence_event_object.hpp"

#include "common/member_table.hpp"
#include "morvek/geofence_region.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek {
// A geofence event reached by name (its C++ name is what Python shows).
class Geofence_Event_Object : public Object {
 public:
  // Keeps its own copy of the event, so the object stays valid after the list returned by Check is
  // gone. The region inside it is still shared.
  Geofence_Event_Object(const Geofence_Event& event, Object_Ref fix)
      : event_(event), fix_(std::move(fix)) {}

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    return Members().Invoke(*this, member, kind, args);
  }
  const Member_List& Describe() const override { return Members().Describe(); }

 private:
  Geofence_Event event_;
  Object_Ref fix_;

  // A member of the class so that the lambdas below can read the private fields. No property is
  // given a setter.
  static const detail::Member_Table<Geofence_Event_Object>& Members() {
    using E = Geofence_Event_Object;
    static const auto table = [] {
      detail::Member_Table<E> t;
      t.Property(
          "Kind", [](const E& e) { return std::string(Geofence_Event_Name(e.event_.kind)); },
          "\"enter\", \"exit\" or \"dwell\"");
      t.Property(
          "Event_Kind", [](const E& e) { return static_cast<std::int32_t>(e.event_.kind); },
          "1 enter, 2 exit, 3 dwell");
      t.Property(
          "Region", [](const E& e) { return Object_Ref(e.event_.region); }, "The region");
      // The name is asked of the region at each read, so the event must carry a region; Check
      // always fills it from a watched one.
      t.Property(
          "Region_Name", [](const E& e) { return e.event_.region->Name(); }, "The region's name");
      t.Property(
          "Observer", [](const E& e) { return e.event_.observer; }, "Whose stream");
      // Wrapped as a Date_Value so that a host receives a date and not a bare number.
      t.Property(
          "Time", [](const E& e) { return Date_Value{e.event_.time}; },
          "When the track crossed the boundary (Dwell: became due), UTC");
      t.Property(
          "Latitude", [](const E& e) { return e.event_.latitude; },
          "Where it crossed (Dwell: the deciding fix), degrees");
      t.Property(
          "Longitude", [](const E& e) { return e.event_.longitude; }, "The same, longitude");
      t.Property(
          "Fix", [](const E& e) { return e.fix_; }, "The fix that decided the event");
      return t;
    }();
    return table;
  }
};

namespace detail {

// The position is narrowed to float, so it can differ in the last digits from the event's own
// Latitude and Longitude, which stay double.
Object_Ref Reading_Of(const Geofence_Fix& fix) {
  auto reading = GPS_Reading::Create();
  reading->Set_Latitude(static_cast<float>(fix.latitude));
  reading->Set_Longitude(static_cast<float>(fix.longitude));
  reading->Set_GMT(fix.gmt);
  reading->Set_Locked(true);
  return Object_Ref(reading);
}

Object_Ref Geofence_Event_Object(const Geofence_Event& event, Object_Ref fix) {
  if (!fix) fix = Reading_Of(event.fix);
  // The leading ::morvek:: is needed: inside detail the plain name means this function, which
  // hides the class.
  return Object_Ref(std::make_shared<::morvek::Geofence_Event_Object>(event, std::move(fix)));
}

}  // namespace detail
}  // namespace morvek
