#include "event_source.hpp"

#include "track_geometry.hpp"

namespace morvek::tool {

void Database_Events::Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) {
  Event_Cursor cursor(Query_Of(filter_, order == Row_Order::Identifier
                                            ? Event_Order::Identifier
                                            : Event_Order::Observer_Then_Time));
  Pass_Counts counts;
  Event_Row row;  // one row for the whole pass: its strings keep their room
  while (cursor.Next()) {
    converter_.Fill(*cursor.Event(), row);
    ++counts.events;
    counts.unplaced += !Has_Position(row);
    use(row);
  }
  counts_ = counts;
}

void Database_Events::Each_Event(const std::function<void(const Geocoded_Event&)>& use) {
  Event_Cursor cursor(Query_Of(filter_, Event_Order::Identifier));
  Pass_Counts counts;
  while (cursor.Next()) {
    const std::shared_ptr<GPS_Reading>& reading = cursor.Event()->GPS();
    Event_Row position;
    if (reading) {
      position.latitude = reading->Latitude();
      position.longitude = reading->Longitude();
    }
    ++counts.events;
    counts.unplaced += !Has_Position(position);
    use(*cursor.Event());
  }
  counts_ = counts;
}

void Events_In_Memory::Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) {
  Pass_Counts counts;
  counts.events = events_.rows.size();
  for (const Event_Row& row : events_.rows) counts.unplaced += !Has_Position(row);
  if (order == Row_Order::Identifier) {
    for (const Event_Row& row : events_.rows) use(row);
  } else {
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
