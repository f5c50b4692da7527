#pragma once
// The events of one import saved as one unit: all of them, or none.
//
// Each event's Save writes its reading and its event row and commits them on its own
// connection. The batch keeps the identifiers of every row it wrote; when a save fails or
// a stop is requested part way, it deletes exactly those rows again in one transaction
// before it reports the failure, so the database is left as it was. Deleting by
// identifier, rather than importing into a copy of the file and renaming it into place,
// keeps what other programs (a `record` running at the same time) write to the same
// database meanwhile, and keeps the file itself (its owner, its links).

#include <string>
#include <vector>

#include "fix_events.hpp"
#include "status_line.hpp"

namespace morvek::tool {

// Saves one event per fix. Failure (the database's reason, or "interrupted") when it
// could not save them all; nothing of this import is then left in the database.
void Save_All_Or_None(const std::vector<Fix>& fixes, const Event_Template& event,
                      Status_Line& progress);

}  // namespace morvek::tool
