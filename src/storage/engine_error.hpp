#pragma once
// Raising the record-access layer's errors (numbers documented in morvek/recordset.hpp).

#include <cstdint>
#include <string>
#include <string_view>

#include "morvek/recordset.hpp"

struct sqlite3;

namespace morvek::detail {

inline constexpr const char* kConnectionSource = "Morvek.Connection";
inline constexpr const char* kRecordsetSource = "Morvek.Recordset";

// Raises error_number::Database with SQLite's message for `db` (sqlite3_errmsg), followed
// by ": " and `context` when one is given, and SQLite's extended result code.
[[noreturn]] void Raise_Engine_Error(sqlite3* db, const char* source,
                                     std::string_view context = {});

// Raises a Database_Error of the layer's own (no engine code).
[[noreturn]] void Raise_Storage_Error(std::int32_t number, const char* source,
                                      std::string description);

}  // namespace morvek::detail
