#pragma once
// The events `export` and `stats` work on: selected from the database by observer, time
// window and event type, and taken out of the library's objects as plain rows, so that
// the writers of each format see values only.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "event_loading.hpp"
#include "morvek/event_cursor.hpp"
#include "morvek/fix.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "observer_pattern.hpp"

namespace morvek::tool {

struct Event_Filter {
  std::string observer = "%";      // an SQL LIKE pattern ("%" and "_" are the wildcards,
                                   // "\" escapes them: observer_pattern.hpp)
  bool observer_exact = false;     // `observer` is a name, matched exactly
  std::optional<double> from, to;  // UTC date serials, both ends included
  std::optional<std::int16_t> type;
};

// The options of a filter, to add to a command's own.
const std::vector<Accepted_Option>& Filter_Options();
// --observer PATTERN or --observer-exact NAME, --from DATE, --to DATE (ISO 8601, UTC; a
// --to without a time includes its whole day), --type N. A malformed date raises
// Usage_Error naming it, and so does an empty --observer (it would select nothing).
Event_Filter Parse_Event_Filter(const Command_Line& line);
// The observers the filter selects.
Observer_Selection Observers_Of(const Event_Filter& filter);

// Failure when the filter's --type is not in the database's EVENT_TYPES.
void Require_Filter_Type(const Event_Filter& filter);

// The range of --type, the 16-bit event type numbers, for every command.
inline constexpr std::int64_t Lowest_Event_Type = -32768, Highest_Event_Type = 32767;

struct Event_Row {
  std::int32_t id = -1;
  std::string name, observer, notes;
  std::int16_t type = 0;
  std::string type_name;  // from EVENT_TYPES ("" when the table lacks the type)
  double gmt = 0;         // the reading's: UTC date serial, degrees, knots, degrees
  float latitude = 0, longitude = 0, speed = 0, direction = 0;
  bool locked = false;
  // Everything the reading holds (its exact coordinates and the complete fix's fields),
  // for the formats that carry them; unknown for an event without a reading.
  Fix fix;
  // Metres above mean sea level when the reading knows it (fix.extras.altitude); NaN
  // otherwise.
  double altitude = std::numeric_limits<double>::quiet_NaN();
};

struct Selected_Events {
  std::shared_ptr<Geocoded_EventSet> set;  // the selected events themselves
  std::vector<Event_Row> rows;             // the same events as rows, in the same order
  std::vector<Skipped_Row> skipped;        // rows left out: they do not convert
};

// The selected events of the thread's database, in identifier order. An event whose rows
// do not convert, or whose time is no date, is left out of every format alike and
// listed in `skipped`.
Selected_Events Select_Events(const Event_Filter& filter);

// The events of a set as rows, in its order.
std::vector<Event_Row> Rows_Of(Geocoded_EventSet& set);

// Takes events out into rows, looking each event type's name up once.
class Row_Converter {
 public:
  // Every field of `row` from `event` (its strings reuse their room).
  void Fill(const Geocoded_Event& event, Event_Row& row);

 private:
  std::map<std::int16_t, std::string> type_names_;
};

// The library's query of the filter's events in `order`: a superset of what the filter
// selects (as Select_Events asks the database; narrow it with Observers_Of(filter) and
// Matches). An open end of the time window is the first or last date there is.
Event_Query Query_Of(const Event_Filter& filter, Event_Order order);

// Up to `most` events with an identifier above `id`, in identifier order (what a live
// page has not seen yet); rows that do not convert are in `skipped`.
Selected_Events Select_Events_After(std::int64_t id, std::size_t most);

// True when the row is one the filter selects (its observer matched as the database's
// LIKE does, with the escapes of observer_pattern.hpp, or exactly for --observer-exact).
bool Filter_Matches(const Event_Filter& filter, const Event_Row& row);

// True when the row's position is one a map can show (finite, within +-90 and +-180).
bool Has_Position(const Event_Row& row);

// True for the events that are a track's own points (the starter type "Track point",
// or type 1 without a name): maps draw them as the track, not as markers of their type.
bool Is_Track_Point(const Event_Row& row);

// The event type's name, or "type N" for a number EVENT_TYPES does not name.
std::string Type_Label(const Event_Row& row);

}  // namespace morvek::tool
