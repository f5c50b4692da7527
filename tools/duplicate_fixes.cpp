#include "duplicate_fixes.hpp"

#include <algorithm>

#include "morvek/event_cursor.hpp"
#include "morvek/recordset.hpp"

namespace morvek::tool {

Stored_Fixes::Stored_Fixes(const std::string& observer, std::int16_t event_type) {
  // The observer as a LIKE pattern matches at least the observer itself (its "%" and "_"
  // match themselves too); the exact name is compared below.
  Event_Query query;
  query.observer = observer;
  query.event_type = event_type;
  Event_Cursor stored(query);
  for (;;) {
    try {
      if (!stored.Next()) break;
    } catch (const Database_Error&) {
      throw;
    } catch (const Error&) {
      continue;  // a row that does not convert holds no event
    }
    const Geocoded_Event& event = *stored.Event();
    if (event.Observer() != observer || !event.GPS()) continue;
    const Key key{event.GPS()->GMT(), event.GPS()->Latitude(), event.GPS()->Longitude()};
    // NaN equals nothing, a fix to import included (and would spoil the order).
    if (std::get<0>(key) == std::get<0>(key) && std::get<1>(key) == std::get<1>(key) &&
        std::get<2>(key) == std::get<2>(key))
      keys_.push_back(key);
  }
  std::sort(keys_.begin(), keys_.end());
}

bool Stored_Fixes::Holds(const GPS_Reading& reading) const {
  if (keys_.empty()) return false;
  return std::binary_search(keys_.begin(), keys_.end(),
                            Key{reading.GMT(), reading.Latitude(), reading.Longitude()});
}

}  // namespace morvek::tool
