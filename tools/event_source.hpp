#pragma once
// The selected events as the writers of `export` and `view` read them: row by row, in
// identifier order or track by track, in as many passes as a format needs. From the
// database each pass is one query whose rows are handed over as they come
// (morvek::Event_Cursor), so memory does not grow with the number of events; the rows the
// demo holds in memory serve the same way.

#include <cstddef>
#include <functional>
#include <vector>

#include "event_selection.hpp"
#include "morvek/geocoded_event.hpp"

namespace morvek::tool {

enum class Row_Order {
  Identifier,  // every selected event, by identifier
  // Each observer's events together, in time order (then by identifier): from the
  // database the observers in its order of their names, from memory in the order of
  // their first event. The events without a map position may be left out.
  Track,
};

// What the latest complete pass saw.
struct Pass_Counts {
  std::size_t events = 0;
  std::size_t unplaced = 0;  // events without a usable map position (Has_Position)
};

class Event_Source {
 public:
  virtual ~Event_Source() = default;
  // Hands each selected event to `use` as a row (valid during the call only).
  virtual void Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) = 0;
  // Hands each selected event itself to `use`, by identifier.
  virtual void Each_Event(const std::function<void(const Geocoded_Event&)>& use) = 0;
  const Pass_Counts& Last_Pass() const noexcept { return counts_; }

 protected:
  Pass_Counts counts_;
};

// The filter's events of the thread's database, each pass a query of its own. An event
// whose rows do not convert, or whose time is no date, is left out of the pass and listed
// in Skipped() (a failure of the database itself raises as the library raised it).
class Database_Events final : public Event_Source {
 public:
  explicit Database_Events(Event_Filter filter);
  void Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) override;
  void Each_Event(const std::function<void(const Geocoded_Event&)>& use) override;
  // The events the latest pass left out, by identifier.
  const std::vector<Skipped_Row>& Skipped() const noexcept { return skipped_; }

 private:
  void Each_Selected(Event_Order order, const std::function<void(const Geocoded_Event&)>& use);

  Event_Filter filter_;
  Observer_Selection observers_;
  bool narrow_, ignore_case_;
  Row_Converter converter_;
  std::vector<Skipped_Row> skipped_;
};

// Events selected earlier and held in memory (they must outlive the source).
class Events_In_Memory final : public Event_Source {
 public:
  explicit Events_In_Memory(const Selected_Events& events) : events_(events) {}
  void Each_Row(Row_Order order, const std::function<void(const Event_Row&)>& use) override;
  void Each_Event(const std::function<void(const Geocoded_Event&)>& use) override;

 private:
  const Selected_Events& events_;
};

}  // namespace morvek::tool
