#pragma once
// The SQLite engine: a database file opened with the settings every connection of the
// library gets.

#include <memory>
#include <string>

#include "storage/engine.hpp"

namespace morvek::detail {

// Opens the existing SQLite file `path` for reading and writing (read only when the file
// is write-protected); never creates one, and a path SQLite would read as a URI is taken
// as a plain file name. Each connection commits durably (synchronous=FULL), waits for a
// lock another connection holds up to Lock_Wait_Limit(), and has read the schema, so a
// file that is no database fails here. Error texts of opening name the file as
// `shown_name` (nothing when it is empty).
std::unique_ptr<Engine_Connection> Open_Sqlite_File(const std::string& path,
                                                    const std::string& shown_name,
                                                    const char* source);

}  // namespace morvek::detail
