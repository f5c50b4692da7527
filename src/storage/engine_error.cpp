#include "storage/engine_error.hpp"

#include <sqlite3.h>

namespace morvek::detail {

void Raise_Engine_Error(sqlite3* db, const char* source, std::string_view context) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  if (!context.empty()) {
    message += ": ";
    message += context;
  }
  const int code = db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  throw Database_Error(error_number::Database, source, std::move(message), code);
}

void Raise_Storage_Error(std::int32_t number, const char* source, std::string description) {
  throw Database_Error(number, source, std::move(description));
}

}  // namespace morvek::detail
