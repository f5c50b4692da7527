#pragma once
// The statistics of a set of events as an aligned table: the number of events, their time
// span, counts by event type and by observer (the event set's statistics members), and
// the distance each observer travelled along the track of their events. Names show their
// control characters as \xNN, so a name cannot send the terminal a command.

#include <string>

#include "distance_units.hpp"
#include "event_selection.hpp"

namespace morvek::tool {

// Distances in `units` (each with its unit).
std::string Stats_Table(const Selected_Events& events,
                        Distance_Units units = Distance_Units::Imperial);

}  // namespace morvek::tool
