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

void Create_Database(const std::string& path) { detail::Create_Sqlite_File(path, kSource); }

void Create_Database_For_Connection(const std::string& connection_string) {
  const detail::Connection_Settings settings = detail::Parse_Connection_String(connection_string);
  detail::Engine_For(settings, kSource).create(settings, kSource);
}

}  // namespace morvek
