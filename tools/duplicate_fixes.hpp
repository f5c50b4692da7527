#pragma once
// Fixes an import would store a second time: an event of the same observer and event type
// at the same time and position is in the database already (the same log imported
// again). The same fixes imported as another type (every 9th as a waypoint) are new events.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "morvek/geocoded_event.hpp"

namespace morvek::tool {

// The times and positions at which `observer` (exactly as written) has events of
// `event_type` in the thread's database, read once (a compact key per stored event of
// that observer and type, however long the log to import). Rows of the database that do
// not convert count as no event.
class Stored_Fixes {
 public:
  Stored_Fixes(const std::string& observer, std::int16_t event_type);
  // True when the database holds an event at the reading's GMT, latitude and longitude.
  bool Holds(const GPS_Reading& reading) const;

 private:
  using Key = std::tuple<double, float, float>;
  std::vector<Key> keys_;  // sorted
};

}  // namespace morvek::tool
