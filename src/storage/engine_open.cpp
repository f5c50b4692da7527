// Choosing and opening the engine a connection string names.

#include "storage/connection_string.hpp"
#include "storage/engine.hpp"
#include "storage/engine_error.hpp"
#include "storage/postgres_engine.hpp"
#include "storage/sqlite_engine.hpp"

namespace morvek::detail {

std::unique_ptr<Engine_Connection> Open_Engine(const std::string& connection_string,
                                               const char* source) {
  const Connection_Settings settings = Parse_Connection_String(connection_string);
  // Only the parsed settings appear in texts, and only as Printable_Setting shows them:
  // the string itself may hold a password.
  switch (Engine_Of_Provider(settings.provider)) {
    case Engine_Kind::PostgreSQL:
      return Open_Postgres(settings, source);
    case Engine_Kind::SQLite:
      break;
    case Engine_Kind::Unsupported:
      Raise_Storage_Error(error_number::Database, source,
                          "Provider not supported: \"" + Printable_Setting(settings.provider) +
                              "\"; use an SQLite database file (Data Source=FILE) or "
                              "Provider=PostgreSQL");
  }
  if (settings.data_source.empty())
    Raise_Storage_Error(error_number::Database, source,
                        "The connection string names no database file (Data Source)");
  return Open_Sqlite_File(settings.data_source, Printable_Setting(settings.data_source), source);
}

}  // namespace morvek::detail
