/*
 * Makes a quoted SQL identifier of a name: a"b becomes "a""b".
 */
#include "storage/sql_text.hpp"

namespace morvek::detail {

std::string Quote_Identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace morvek::detail
