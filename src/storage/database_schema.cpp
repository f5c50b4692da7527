// The schema version of a database named by a connection string, and its upgrade.

#include "morvek/database.hpp"
#include "schema_sql.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine_registry.hpp"
#include "storage/schema_upgrade.hpp"

namespace morvek {
namespace {

constexpr const char* kSource = "Morvek.Database";

}  // namespace

// Reports the number built into the library without opening a database; Database_Schema_Version
// gives the one a database holds.
int Current_Schema_Version() noexcept { return detail::kSchemaVersion; }

int Database_Schema_Version(const std::string& connection_string) {
  const detail::Connection_Settings settings = detail::Parse_Connection_String(connection_string);
  const detail::Engine_Entry& engine = detail::Engine_For(settings, kSource);
  // Opens a connection for this call alone, not one from the thread's cache. It is read through
  // the same engine entry that opened it.
  auto db = engine.open(settings, kSource);
  return engine.schema.read_version(*db, kSource);
}

Schema_Versions Upgrade_Database(const std::string& connection_string) {
  // Parsing and the choice of engine come first, so an error in either is raised before any
  // database is opened.
  const detail::Connection_Settings settings = detail::Parse_Connection_String(connection_string);
  const detail::Engine_Entry& engine = detail::Engine_For(settings, kSource);
  auto db = engine.open(settings, kSource);
  return detail::Upgrade_Schema(*db, engine.schema, kSource);
}

}  // namespace morvek
