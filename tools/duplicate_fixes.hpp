#pragma once
// Fixes an import would store a second time: an event of the same observer and event type
// at the same time and position is in the database already (the same log imported
// again). The same fixes imported as another type (every 9th as a waypoint) are new events.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nmea_fixes.hpp"

namespace morvek::tool {

// Takes out of `fixes` each one that `observer` (exactly as written) already has an event
// of `event_type` at: the same GMT, latitude and longitude. Returns how many it took out.
// Rows of the database that do not convert count as no event.
std::size_t Drop_Stored_Fixes(std::vector<Fix>& fixes, const std::string& observer,
                              std::int16_t event_type);

}  // namespace morvek::tool
