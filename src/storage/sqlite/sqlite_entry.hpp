#pragma once
// The SQLite engine's line in the engine registry.

#include <string>

#include "storage/engine_registry.hpp"

namespace morvek::detail {

const Engine_Entry& Sqlite_Engine_Entry();

// The entry's create for a file named directly: a new SQLite file at `path` holding the
// schema; an existing file is never touched, and a failure leaves no file behind.
void Create_Sqlite_File(const std::string& path, int schema_version, const char* source);

}  // namespace morvek::detail
