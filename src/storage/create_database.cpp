// Create_Database: a new database file holding the library's schema; the same for the
// database a connection string names, with the engine its Provider chooses.

#include "morvek/database.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine_registry.hpp"
#include "storage/sqlite/sqlite_entry.hpp"

namespace morvek {
namespace {

constexpr const char* kSource = "Morvek.Database";

}  // namespace

void Create_Database(const std::string& path) { detail::Create_Sqlite_File(path, 1, kSource); }

void Create_Database_For_Connection(const std::string& connection_string) {
  Create_Versioned_Database(connection_string, 1);
}

void Create_Versioned_Database(const std::string& connection_string, int schema_version) {
  const detail::Connection_Settings settings = detail::Parse_Connection_String(connection_string);
  detail::Engine_For(settings, kSource).create(settings, schema_version, kSource);
}

}  // namespace morvek
