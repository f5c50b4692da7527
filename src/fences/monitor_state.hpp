#pragma once
// The inside of a Geofence_Monitor: the watched regions with their geometry, the index
// over their boxes, and one stream of state per observer.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fences/region_index.hpp"
#include "morvek/geofence_monitor.hpp"
#include "places/geofence_shape.hpp"

namespace morvek {

struct Geofence_Monitor::State {
  struct Watched {
    std::shared_ptr<Geofence_Region> region;
    std::shared_ptr<const detail::Geofence_Shape> shape;
    std::uint32_t serial;  // stable while watched; keys the streams' states
  };
  // A boundary crossing noted while no fix decided the state.
  struct Note {
    double time, latitude, longitude;
  };
  struct Region_Track {
    bool inside = false;
    double entered = 0;  // time of the Enter of this stay
    bool dwelt = false;
    bool undecided = false;  // the last fix was too near the boundary to decide
    std::optional<Note> first_in, first_out, last_out;
    bool Idle() const { return !inside && !undecided && !first_in && !first_out && !last_out; }
  };
  struct Stream {
    std::optional<Geofence_Fix> last;
    std::map<std::uint32_t, Region_Track> regions;  // by serial; only non-idle ones
  };

  std::vector<Watched> watched;                                // in the order regions were added
  std::unordered_map<std::uint32_t, std::size_t> position_of;  // serial -> watched index
  std::uint32_t next_serial = 1;
  detail::Region_Index index;
  bool index_stale = true;
  std::map<std::string, Stream> streams;
  std::map<std::uint64_t, Handlers> handlers;
  std::uint64_t next_handler = 1;
  std::shared_ptr<GPS> watched_gps;
  std::uint64_t gps_connection = 0;

  void Reindex();
};

}  // namespace morvek
