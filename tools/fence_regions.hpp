#pragma once
// Geofence regions for the command: read from a GeoJSON file, or from the database's
// GEOFENCE_REGIONS table (schema version 3), and the event types that geofence events
// are saved under.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"

namespace morvek::tool {

// Every region of a GeoJSON file ("-": standard input). Failure naming the file and the
// reason (unreadable, over 64 MiB, not GeoJSON of regions: which feature and why).
std::vector<std::shared_ptr<Geofence_Region>> Read_Region_File(const std::string& path);

// Failure unless the thread's database has the GEOFENCE_REGIONS table.
void Require_Region_Table(const std::string& database);

// The event type of geofence events of `kind` ("Geofence enter", "Geofence exit",
// "Geofence dwell"), added to EVENT_TYPES (the next free numbers, category 3) when the
// database lacks them.
std::int16_t Fence_Event_Type(Geofence_Event_Kind kind);

}  // namespace morvek::tool
