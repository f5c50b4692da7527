#pragma once
// Loading the events a command works on when some rows of the database do not convert
// (a speed beyond a 32-bit float, a text where a number belongs, a GMT that is no date:
// rows another program wrote). The library's loaders stop at such a row; here the events
// are loaded in one query when every row converts, else one by one, and each row that
// does not is left out and named by its table, identifier and column.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvek/error.hpp"
#include "morvek/geocoded_eventset.hpp"

namespace morvek::tool {

// A row the command left out.
struct Skipped_Row {
  std::int64_t event_id = 0;  // the event it belongs to
  std::string table;          // "GEOCODED_EVENTS", "GPS_READINGS", ...
  std::int64_t id = 0;        // the row's identifier in that table
  std::string column;         // "" when the failing column cannot be told
  std::string reason;         // the library's description ("Overflow")
};

struct Loaded_Events {
  std::shared_ptr<Geocoded_EventSet> set = Geocoded_EventSet::Create();
  std::vector<Skipped_Row> skipped;
};

// The events whose observer matches the LIKE pattern `observer` (and whose reading's GMT
// lies in from..to when either is given), in identifier order, from the thread's
// database. A failure of the database itself raises as the library raised it.
Loaded_Events Load_Events(const std::string& observer, std::optional<double> from,
                          std::optional<double> to);

// Up to `most` events with an identifier above `id`, in identifier order, as Load_Events
// loads them.
Loaded_Events Load_Events_After(std::int32_t id, std::int32_t most);

// Which row and column of event `event_id` made its load fail with `failure` (looked up
// on a connection of its own), for a command that reads its events one at a time.
Skipped_Row Describe_Failure(std::int32_t event_id, const Error& failure);

// Why an event that loaded cannot be written (its GMT is no date of the library's range);
// nullopt when it can.
std::optional<Skipped_Row> Unwritable(const Geocoded_Event& event);

// One line per left-out row on standard error, "COMMAND: left out event 5: GPS_READINGS
// row 5, column SPEED: Overflow" (the first 20 of them, then how many more), then the
// count. Nothing when `skipped` is empty.
void Report_Skipped(const char* command, const std::vector<Skipped_Row>& skipped);

}  // namespace morvek::tool
