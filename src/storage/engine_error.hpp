#pragma once
// Raising the record-access layer's own errors (numbers documented in morvek/recordset.hpp).

#include <cstdint>
#include <string>

#include "morvek/recordset.hpp"

namespace morvek::detail {

inline constexpr const char* kConnectionSource = "Morvek.Connection";
inline constexpr const char* kRecordsetSource = "Morvek.Recordset";

// Raises a Database_Error of the layer's own (no engine code).
[[noreturn]] void Raise_Storage_Error(std::int32_t number, const char* source,
                                      std::string description);

}  // namespace morvek::detail
