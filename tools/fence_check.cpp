/*
 * Turns fixes into geofence events and writes an event as one JSON line. Fence_Events drops the
 * fixes it cannot use, converts the rest and feeds them one by one to the caller's monitor, whose
 * state carries over from fix to fix, so the monitor's options belong on it before the first fix.
 */
#include "fence_check.hpp"

#include "command_line.hpp"
#include "morvek/geofence_region.hpp"
#include "morvek/text.hpp"
#include "morvek/time.hpp"

namespace morvek::tool {

Geofence_Fix Geofence_Fix_Of(const Fix& fix) {
  return Geofence_Fix{*fix.gmt,
                      *fix.latitude,
                      *fix.longitude,
                      fix.extras.hdop,
                      fix.extras.error_latitude,
                      fix.extras.error_longitude};
}

std::vector<Geofence_Event> Fence_Events(Geofence_Monitor& monitor,
                                         const std::vector<Observer_Fix>& fixes) {
  std::vector<Geofence_Event> events;
  for (const Observer_Fix& f : fixes) {
    // Has to come before Geofence_Fix_Of, which dereferences time, latitude and longitude
    // unchecked. A fix whose lock state is unset counts as not locked.
    if (!f.fix.locked.value_or(false) || !f.fix.gmt || !f.fix.Has_Position()) continue;
    for (Geofence_Event& e : monitor.Check(Geofence_Fix_Of(f.fix), f.observer))
      events.push_back(std::move(e));
  }
  return events;
}

void Append_Event_Json(std::string& out, const Geofence_Event& event) {
  out += "{\"time\":\"";
  Append_Iso_8601(out, event.time, Iso_Precision::Milliseconds);
  out += "\",\"observer\":\"";
  out += Json_String(event.observer);
  out += "\",\"region\":\"";
  out += Json_String(event.region->Name());
  out += "\",\"event\":\"";
  out += Geofence_Event_Name(event.kind);
  out += "\"}\n";
}

void Apply_Monitor_Options(const Command_Line& line, Geofence_Monitor& monitor) {
  if (line.Has("--hysteresis"))
    monitor.Set_Hysteresis_Metres(line.Positive_Number("--hysteresis", 0));
  if (line.Has("--dwell")) monitor.Set_Dwell_Seconds(line.Positive_Number("--dwell", 0));
}

}  // namespace morvek::tool
