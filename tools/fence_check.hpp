#pragma once
// The geofence events of tracks: fixes of one or more observers run through a monitor,
// and the events written as JSON lines.

#include <string>
#include <vector>

#include "morvek/geofence_monitor.hpp"
#include "nmea_fixes.hpp"

namespace morvek::tool {

// The monitor's view of a fix: its time, position and accuracy (the fix must be locked and
// have a time and a position).
Geofence_Fix Geofence_Fix_Of(const Fix& fix);

struct Observer_Fix {
  std::string observer;
  Fix fix;
};

// The monitor's events for the fixes, in the order given (each observer's stream keeps
// its own state); only locked fixes count.
std::vector<Geofence_Event> Fence_Events(Geofence_Monitor& monitor,
                                         const std::vector<Observer_Fix>& fixes);

// {"time":"2024-05-18T14:03:12.345Z","observer":"ann","region":"Yard","event":"enter"}
// and a line end.
void Append_Event_Json(std::string& out, const Geofence_Event& event);

// --hysteresis METRES and --dwell SECONDS of a command, set on the monitor.
void Apply_Monitor_Options(const class Command_Line& line, Geofence_Monitor& monitor);

}  // namespace morvek::tool
