#pragma once
// morvek::Event_Cursor: the stored events of a selection read one at a time, each with its
// reading, from one query. Unlike a Geocoded_EventSet, which holds every event it loads, a
// cursor holds one event at a time, so an export or a report over a million events needs
// no more memory than one over ten. (SQLite hands rows over as they are stepped; the
// PostgreSQL client receives a query's whole result before its first row.)
//
//   morvek::Event_Query query;  // every event, in identifier order
//   query.observer = "ann%";
//   morvek::Event_Cursor cursor(query);
//   while (cursor.Next()) Write(*cursor.Event());
//
// The selection's texts and numbers reach the database as bound parameters, never as
// part of the SQL. A cursor runs on the thread's connection for its shared connection
// string (inside a Batch_Scope, on the scope's), kept in use from construction to
// destruction: the thread's other loads and saves meanwhile share that connection and see
// what it sees. A cursor belongs to the thread that created it and must end before the
// Batch_Scope it was made in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "morvek/export.hpp"
#include "morvek/geocoded_event.hpp"

namespace morvek {

enum class Event_Order {
  // GEOCODED_EVENT_ID ascending, as the set loaders read.
  Identifier,
  // Grouped by observer (names compared exactly, byte for byte; the groups in the
  // database's order of those names), within a group by the reading's GMT, then by
  // identifier: each observer's track comes contiguous and in time order. Events whose
  // reading has no row come first in their group.
  Observer_Then_Time,
};

// Which events a cursor reads, and in which order.
struct Event_Query {
  // Events whose OBSERVER_MONIKER matches under SQL LIKE ("%" and "_" are wildcards, ASCII
  // letter case ignored), as Geocoded_EventSet::Load_All_for_Observer selects them.
  std::string observer = "%";
  // The reading's GMT window (date serials, days since 1899-12-30, UTC), each end
  // included when given. With either end given, events whose reading has no row in
  // GPS_READINGS have no time and are not selected (as Load_by_Filter).
  std::optional<double> from, to;
  // Events of this EVENT_TYPE_ID only.
  std::optional<std::int16_t> event_type;
  Event_Order order = Event_Order::Identifier;
};

class MORVEK_EXPORT Event_Cursor {
 public:
  // Runs the query. Raises the database's errors (error_number::Database) when it cannot
  // be opened or the query fails; inside a Batch_Scope a failure rolls the batch back.
  explicit Event_Cursor(const Event_Query& query);
  ~Event_Cursor();
  Event_Cursor(const Event_Cursor&) = delete;
  Event_Cursor& operator=(const Event_Cursor&) = delete;

  // Loads the next selected event and its reading into Event(); false, changing nothing,
  // once every row was read. A row that does not convert raises the error
  // Geocoded_Event::Load_from_Recordset raises (94 for a null column, 6 for a number out
  // of range, ...), with Event() loaded as far as it got; the next call goes on with the
  // row after it (inside a Batch_Scope the failure rolls the batch back, and later calls
  // raise). A failure of the database itself raises error_number::Database and ends the
  // cursor: later calls return false.
  bool Next();

  // The event the last Next loaded (a blank event before the first). The cursor reloads
  // its event in place when nothing else holds it, and otherwise loads into a new one,
  // so an event a caller keeps stays as it was.
  const std::shared_ptr<Geocoded_Event>& Event() const noexcept;

  // How many rows Next has read (those that raised included).
  std::int64_t Rows_Read() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvek
