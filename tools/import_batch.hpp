#pragma once
// The events of one import saved as one unit, as the logs are read: all of them, or none.
//
// The whole import runs in one Batch_Scope of the library: one connection, one write
// transaction, committed once at the end, so an import of 100,000 fixes takes about a
// second rather than one disk flush per event. Each event is saved as soon as its fix is
// read and then let go, and the scope keeps nothing of it, so memory stays the same
// however long the logs are. The scope begins with the first event: logs that hold
// nothing to import never touch the database. A save that fails, a stop requested part
// way, or a commit that fails ends the scope without its commit, and the database is as
// it was. While an import runs it holds the database's write lock (on SQLite the whole
// file), from its first event to its end: other writers, such as a `record` on the same
// file, wait for it (also while a slow standard input is read).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "duplicate_fixes.hpp"
#include "fix_events.hpp"
#include "interrupts.hpp"
#include "morvek/database.hpp"
#include "morvek/geocoded_event.hpp"

namespace morvek::tool {

class Import_Batch {
 public:
  // SIGINT and SIGTERM ask it to stop. `stored`, when given (it must outlive the batch),
  // leaves out the fixes the database holds already. With `hold`, the fixes are kept
  // until Save_Also or Commit and saved then (for an import that writes to the database
  // on its own connection while it reads, which the batch's write lock would keep
  // waiting).
  Import_Batch(const Stored_Fixes* stored, bool hold);
  Import_Batch(const Import_Batch&) = delete;
  Import_Batch& operator=(const Import_Batch&) = delete;

  // Saves an event for `fix` made from `event` (unless the database holds it already).
  // Failure "interrupted; nothing was imported" once a stop was asked for, or "cannot
  // start the import: REASON". A save that fails is told by Commit: the fixes after it
  // are only counted, for its message.
  void Add(const Fix& fix, const Event_Template& event);
  // Raises Failure "interrupted; nothing was imported" once a stop was asked for.
  static void Check_Interrupt();
  // After the fixes: saves `also` (the geofence events of the logs), unless a save of a
  // fix failed. Failure "cannot save geofence event 2 of 5: REASON; nothing was imported".
  void Save_Also(const std::vector<std::shared_ptr<Geocoded_Event>>& also);
  // Commits what was saved. Failure (the database's reason) when a save or the commit
  // failed: "cannot save event 3 of 10: REASON; nothing was imported"; nothing of this
  // import is then in the database.
  void Commit();

  // The events added (saved, or counted after a failed save), and the fixes left out as
  // the database holds them already.
  std::size_t Events() const noexcept { return events_; }
  // The fixes added so far (their events saved, waiting, or left out).
  std::size_t Added() const noexcept { return added_; }
  std::size_t Duplicates() const noexcept { return duplicates_; }

 private:
  void Begin();
  void Save(const Fix& fix, const Event_Template& event);
  void Save_Held();

  Interrupts interrupts_;
  const Stored_Fixes* stored_;
  bool hold_;
  std::vector<std::pair<Fix, const Event_Template*>> held_;
  std::optional<Batch_Scope> batch_;
  std::size_t added_ = 0, events_ = 0, duplicates_ = 0;
  std::optional<std::string> failure_;  // which save failed first, and why
  std::string failure_reason_;
};

}  // namespace morvek::tool
