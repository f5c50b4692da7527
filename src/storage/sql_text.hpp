#pragma once
// Pieces of SQL text the record-access layer builds itself.

#include <string>
#include <string_view>

namespace morvek::detail {

// `name` as an SQL identifier in double quotes, inner quotes doubled (standard SQL, so
// every engine reads it the same way).
std::string Quote_Identifier(std::string_view name);

}  // namespace morvek::detail
