#pragma once
// Fixes an import would store a second time: an event of the same observer at the same
// time and position is in the database already (the same log imported again).

#include <cstddef>
#include <string>
#include <vector>

#include "nmea_fixes.hpp"

namespace morvek::tool {

// Takes out of `fixes` each one that `observer` (exactly as written) already has an event
// at: the same GMT, latitude and longitude. Returns how many it took out. Rows of the
// database that do not convert count as no event.
std::size_t Drop_Stored_Fixes(std::vector<Fix>& fixes, const std::string& observer);

}  // namespace morvek::tool
