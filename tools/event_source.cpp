/*
 * Runs passes over the selected events and hands them one at a time to a callback, from a database
 * query or from rows already in memory. Both database passes go through Each_Selected, which
 * drives the cursor, matches the observer and sets aside what cannot be converted or written; the
 * row pass then refills one shared row per event. Each pass counts into a local and stores it at
 * its end, so Last_Pass describes a pass only once it has returned.
 */
#include "event_source.hpp"

#include <algorithm>

#include "database_file.hpp"
#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "track_geometry.hpp"

namespace morvek::tool {

// The initializers build on one another: observers_ reads filter_, and narrow_ reads observers_,
// so the class must keep declaring them in this order.
Database_Events::Database_Events(Event_Filter filter)
    : filter_(std::move(filter)),
      observers_(Observers_Of(filter_)),
      narrow_(observers_.Narrows()),
      ignore_case_(Like_Ignores_Ascii_Case()) {}

void Database_Events::Each_Selected(Event_Order order,
                                    const std::function<void(const Geocoded_Event&)>& use) {
  Event_Cursor cursor(Query_Of(filter_, order));
  skipped_.clear();
  for (;;) {
    try {
      if (!cursor.Next()) break;
    } catch (const Database_Error&) {
      // Caught ahead of Error, or the clause below would take a failed database for one bad row
      // and read on.
      throw;  // the database itself failed: nothing to go on with
    } catch (const Error& e) {
      // A row that does not convert: named, and left out of every format alike.
      const std::int32_t id = cursor.Event()->Id();
      // An id of -1 means the row failed before its identifier was known; it is then listed under
      // event id 0.
      skipped_.push_back(
          id != -1 ? Describe_Failure(id, e)
                   : Skipped_Row{0, "GEOCODED_EVENTS", 0, "GEOCODED_EVENT_ID", e.Description()});
      continue;
    }
    const Geocoded_Event& event = *cursor.Event();
    if (narrow_ && !observers_.Matches(event.Observer(), ignore_case_)) continue;
    // Tested after the observer match, so events the filter does not select are not reported here.
    if (std::optional<Skipped_Row> unwritable = Unwritable(event)) {
      skipped_.push_back(std::move(*unwritable));
      continue;
    }
    use(event);
  }
  // A track pass meets events observer by observer, so the list is sorted afterwards.
  std::stable_sort(
      skipped_.begin(), skipped_.end(),
      [](const Skipped_Row& a, const Skipped_Row& b) { return a.event_id < b.event_id; });
}

void Database_Events::Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) {
  Pass_Counts counts;
  Event_Row row;  // one row for the whole pass: its strings keep their room
  Each_Selected(
      order == Row_Order::Identifier ? Event_Order::Identifier : Event_Order::Observer_Then_Time,
      [&](const Geocoded_Event& event) {
        converter_.Fill(event, row);
        ++counts.events;
        counts.unplaced += !Has_Position(row);
        use(row);
      });
  counts_ = counts;
}

void Database_Events::Each_Event(const std::function<void(const Geocoded_Event&)>& use) {
  Pass_Counts counts;
  Each_Selected(Event_Order::Identifier, [&](const Geocoded_Event& event) {
    Event_Row position;
    if (const std::shared_ptr<GPS_Reading>& reading = event.GPS()) {
      position.latitude = reading->Latitude();
      position.longitude = reading->Longitude();
    }
    ++counts.events;
    counts.unplaced += !Has_Position(position);
    use(event);
  });
  counts_ = counts;
}

void Events_In_Memory::Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) {
  Pass_Counts counts;
  counts.events = events_.rows.size();
  for (const Event_Row& row : events_.rows) counts.unplaced += !Has_Position(row);
  if (order == Row_Order::Identifier) {
    for (const Event_Row& row : events_.rows) use(row);
  } else {
    // Counts come from all rows above, as Tracks_Of may leave some out.
    for (const Track& track : Tracks_Of(events_.rows))
      for (const Event_Row* point : track.points) use(*point);
  }
  counts_ = counts;
}

void Events_In_Memory::Each_Event(const std::function<void(const Geocoded_Event&)>& use) {
  Pass_Counts counts;
  counts.events = events_.rows.size();
  for (const Event_Row& row : events_.rows) counts.unplaced += !Has_Position(row);
  for (const std::shared_ptr<Geocoded_Event>& event : *events_.set) use(*event);
  counts_ = counts;
}

}  // namespace morvek::tool
