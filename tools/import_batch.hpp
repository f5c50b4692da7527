#pragma once
// The events of one import saved as one unit, as the log is read: all of them, or none.
//
// The whole import runs in one Batch_Scope of the library: one connection, one write
// transaction, committed once at the end, so an import of 100,000 fixes takes about a
// second rather than one disk flush per event. Each event is saved as soon as its fix is
// read and then let go, and the scope keeps nothing of it, so memory stays the same
// however long the log is. The scope begins with the first event: a log that holds
// nothing to import never touches the database. A save that fails, a stop requested part
// way, or a commit that fails ends the scope without its commit, and the database is as
// it was. While an import runs it holds the database's write lock (on SQLite the whole
// file), from its first event to its end: other writers, such as a `record` on the same
// file, wait for it (also while a slow standard input is read).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fix_events.hpp"
#include "interrupts.hpp"
#include "morvek/database.hpp"
#include "morvek/geocoded_event.hpp"
#include "status_line.hpp"

namespace morvek::tool {

class Import_Batch {
 public:
  // SIGINT and SIGTERM ask it to stop. With `hold`, the fixes are kept until Save_Also
  // or Commit and saved then (for an import that writes to the database on its own
  // connection while it reads, which the batch's write lock would keep waiting).
  explicit Import_Batch(Event_Template event, bool hold = false);
  Import_Batch(const Import_Batch&) = delete;
  Import_Batch& operator=(const Import_Batch&) = delete;

  // Saves one event for `fix`. Failure "interrupted; nothing was imported" once a stop
  // was asked for, or "cannot start the import: REASON". A save that fails is told by
  // Commit: the fixes after it are only counted, for its message.
  void Add(const Fix& fix);
  // Raises Failure "interrupted; nothing was imported" once a stop was asked for.
  static void Check_Interrupt();
  // After the fixes: saves `also` (the geofence events of the log), unless a save of a
  // fix failed. Failure "cannot save geofence event 2 of 5: REASON; nothing was imported".
  void Save_Also(const std::vector<std::shared_ptr<Geocoded_Event>>& also);
  // Commits what was saved. Failure (the database's reason) when a save or the commit
  // failed: "cannot save event 3 of 10: REASON; nothing was imported"; nothing of this
  // import is then in the database.
  void Commit();

  // The events added: saved, or counted after a failed save.
  std::size_t Events() const noexcept { return events_; }

 private:
  Interrupts interrupts_;
  Event_Template event_;
  std::optional<Batch_Scope> batch_;
  std::size_t events_ = 0;
  bool hold_;
  std::vector<Fix> held_;
  void Begin();
  void Save(const Fix& fix, std::size_t number);
  void Save_Held();

  std::optional<std::string> failure_;  // which save failed first, and why
  std::string failure_reason_;
};

}  // namespace morvek::tool
