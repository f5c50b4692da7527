#pragma once
// The statistics of a set of events as an aligned table: the number of events, their time
// span, counts by event type and by observer (the event set's statistics members), and
// the distance each observer travelled along the track of their events. Names show their
// control characters as \xNN, so a name cannot send the terminal a command.

#include <string>

#include "event_selection.hpp"

namespace morvek::tool {

std::string Stats_Table(const Selected_Events& events);

}  // namespace morvek::tool
