#include "duplicate_fixes.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "event_loading.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek::tool {

std::size_t Drop_Stored_Fixes(std::vector<Fix>& fixes, const std::string& observer,
                              std::int16_t event_type) {
  // Each fix as the reading its event would hold: that is what the stored events hold.
  using Key = std::tuple<double, float, float>;
  auto key_of = [](const GPS_Reading& r) { return Key{r.GMT(), r.Latitude(), r.Longitude()}; };
  std::vector<Key> keys;
  keys.reserve(fixes.size());
  std::optional<double> first, last;
  for (const Fix& fix : fixes) {
    keys.push_back(key_of(*Reading_Of(fix)));
    const double gmt = std::get<0>(keys.back());
    first = std::min(first.value_or(gmt), gmt);
    last = std::max(last.value_or(gmt), gmt);
  }
  if (!first) return 0;
  // The observer as a LIKE pattern matches at least the observer itself (its "%" and "_"
  // match themselves too); the exact name is compared below.
  Loaded_Events stored = Load_Events(observer, first, last);
  std::set<Key> taken;
  for (const std::shared_ptr<Geocoded_Event>& event : *stored.set) {
    if (!event || event->Observer() != observer || event->Event_Type() != event_type ||
        !event->GPS())
      continue;
    taken.insert(key_of(*event->GPS()));
  }
  if (taken.empty()) return 0;
  std::vector<Fix> kept;
  kept.reserve(fixes.size());
  for (std::size_t i = 0; i < fixes.size(); ++i)
    if (taken.count(keys[i]) == 0) kept.push_back(std::move(fixes[i]));
  const std::size_t dropped = fixes.size() - kept.size();
  fixes = std::move(kept);
  return dropped;
}

}  // namespace morvek::tool
