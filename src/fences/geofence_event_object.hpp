#pragma once
// A geofence event as an object reached by name (what Geofence_Monitor.Check returns to
// hosts that go by name): Kind ("enter", "exit", "dwell"), Event_Kind (1, 2, 3), Region
// (the Geofence_Region), Region_Name, Observer, Time (a Date, UTC), Latitude and
// Longitude (Doubles, degrees) and Fix (the reading that decided it). Read-only.

#include "morvek/geofence_monitor.hpp"
#include "morvek/object.hpp"

namespace morvek::detail {

// `fix`: the object the fix came from, or Nothing to make a GPS_Reading of its values.
Object_Ref Geofence_Event_Object(const Geofence_Event& event, Object_Ref fix);

// A new GPS_Reading holding the fix's position and time (locked).
Object_Ref Reading_Of(const Geofence_Fix& fix);

}  // namespace morvek::detail
