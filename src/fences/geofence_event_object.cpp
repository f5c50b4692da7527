// Geofence events by name.

#include "fences/geofence_event_object.hpp"

#include "common/member_table.hpp"
#include "morvek/geofence_region.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek {

// A geofence event reached by name (its C++ name is what Python shows).
class Geofence_Event_Object : public Object {
 public:
  Geofence_Event_Object(const Geofence_Event& event, Object_Ref fix)
      : event_(event), fix_(std::move(fix)) {}

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    static const detail::Member_Table<Geofence_Event_Object> table = [] {
      detail::Member_Table<Geofence_Event_Object> t;
      t.Get("Kind", 0, [](Geofence_Event_Object& e, Args&) {
        return Variant(std::string(Geofence_Event_Name(e.event_.kind)));
      });
      t.Get("Event_Kind", 0, [](Geofence_Event_Object& e, Args&) {
        return Variant(static_cast<std::int32_t>(e.event_.kind));
      });
      t.Get("Region", 0,
            [](Geofence_Event_Object& e, Args&) { return Variant(Object_Ref(e.event_.region)); });
      t.Get("Region_Name", 0,
            [](Geofence_Event_Object& e, Args&) { return Variant(e.event_.region->Name()); });
      t.Get("Observer", 0,
            [](Geofence_Event_Object& e, Args&) { return Variant(e.event_.observer); });
      t.Get("Time", 0,
            [](Geofence_Event_Object& e, Args&) { return Variant::Date(e.event_.time); });
      t.Get("Latitude", 0,
            [](Geofence_Event_Object& e, Args&) { return Variant(e.event_.latitude); });
      t.Get("Longitude", 0,
            [](Geofence_Event_Object& e, Args&) { return Variant(e.event_.longitude); });
      t.Get("Fix", 0, [](Geofence_Event_Object& e, Args&) { return Variant(e.fix_); });
      return t;
    }();
    return table.Invoke(*this, member, kind, args);
  }

 private:
  Geofence_Event event_;
  Object_Ref fix_;
};

namespace detail {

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
  return Object_Ref(std::make_shared<::morvek::Geofence_Event_Object>(event, std::move(fix)));
}

}  // namespace detail
}  // namespace morvek
