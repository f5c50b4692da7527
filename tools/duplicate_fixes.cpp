#include "duplicate_fixes.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "event_loading.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek::tool {

std::size_t Drop_Stored_Fixes(std::vector<Fix>& fixes, const std::string& observer,
                              std::int16_t event_type) {
  if (fixes.empty()) return 0;
  auto [first, last] = std::minmax_element(
      fixes.begin(), fixes.end(), [](const Fix& a, const Fix& b) { return a.gmt < b.gmt; });
  // The observer as a LIKE pattern matches at least the observer itself (its "%" and "_"
  // match themselves too); the exact name is compared below.
  Loaded_Events stored = Load_Events(observer, first->gmt, last->gmt);
  using Key = std::tuple<double, float, float>;
  std::set<Key> taken;
  for (const std::shared_ptr<Geocoded_Event>& event : *stored.set) {
    if (!event || event->Observer() != observer || event->Event_Type() != event_type ||
        !event->GPS())
      continue;
    const GPS_Reading& r = *event->GPS();
    taken.emplace(r.GMT(), r.Latitude(), r.Longitude());
  }
  if (taken.empty()) return 0;
  const std::size_t before = fixes.size();
  fixes.erase(std::remove_if(fixes.begin(), fixes.end(),
                             [&taken](const Fix& f) {
                               return taken.count(Key{f.gmt, f.latitude, f.longitude}) != 0;
                             }),
              fixes.end());
  return before - fixes.size();
}

}  // namespace morvek::tool
