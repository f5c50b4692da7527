#pragma once
// The events of one import saved as one unit: all of them, or none.
//
// The whole import runs in one Batch_Scope of the library: one connection, one write
// transaction, committed once at the end, so an import of 100,000 fixes takes about a
// second rather than one disk flush per event. A save that fails, a stop requested part
// way, or a commit that fails ends the scope without its commit, and the database is as it
// was. While an import runs it holds the database's write lock (on SQLite the whole file):
// other writers, such as a `record` on the same file, wait for it.

#include <string>
#include <vector>

#include "fix_events.hpp"
#include "status_line.hpp"

namespace morvek::tool {

// The fixes of one log and what their events hold (the notes name the log).
struct Log_Fixes {
  Event_Template event;
  std::vector<Fix> fixes;
};

// Saves one event per fix of every log, in order, then the events of `also`. Failure (the
// database's reason, or "interrupted") when it could not save them all; nothing of this
// import is then left in the database.
void Save_All_Or_None(const std::vector<Log_Fixes>& logs, Status_Line& progress,
                      const std::vector<std::shared_ptr<Geocoded_Event>>& also = {});

}  // namespace morvek::tool
