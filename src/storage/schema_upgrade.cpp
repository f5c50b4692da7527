// Creating and upgrading a database's schema with an engine's migrations.

#include "storage/schema_upgrade.hpp"

#include <string>

#include "morvek/recordset.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

// Runs one migration in the open transaction; its failure names it.
void Run_Migration(Engine_Connection& db, const Schema_Migration& migration, const char* source) {
  // Made ahead of the try because the catch and the check after it both use it; version 3 from a
  // file x.sql reads "migration 3 (x.sql)".
  const std::string step =
      "migration " + std::to_string(migration.version) + " (" + migration.file + ")";
  try {
    db.Execute_Fixed(migration.sql, source);
  } catch (const Database_Error& e) {
    // The engine's code and state are passed on unchanged, so code that tests them, as
    // Is_Schema_Mismatch does, still sees the engine's own. Exceptions of other types leave
    // without the migration's name.
    throw Database_Error(error_number::Database, source, step + " failed: " + e.Description(),
                         e.Engine_Code(), e.Engine_State());
  }
  // A migration that commits would leave a half-moved database behind the next failure.
  if (!db.In_Transaction())
    Raise_Storage_Error(error_number::Database, source,
                        step +
                            " ended the transaction it runs in (a migration holds no "
                            "BEGIN, COMMIT or ROLLBACK)");
}

}  // namespace

int Current_Version(const Engine_Schema& schema, const char* source) {
  int version = 1;
  for (const Schema_Migration& m : schema.migrations) {
    // Versions 2, 3, 4 pass and give 4. With 2, 4 the second entry raises, as 3 is next, and a
    // repeated 2 raises the same way. The loops below rely on this order.
    if (m.version != version + 1)
      Raise_Storage_Error(error_number::Database, source,
                          std::string("The schema migration ") + m.file + " is version " +
                              std::to_string(m.version) + " where version " +
                              std::to_string(version + 1) + " is next");
    version = m.version;
  }
  return version;
}

void Install_Schema(Engine_Connection& db, const Engine_Schema& schema, int version,
                    const char* source) {
  // Checks the whole list before any SQL runs, so a misordered one leaves the database untouched.
  const int current = Current_Version(schema, source);
  if (version < 1 || version > current)
    Raise_Storage_Error(error_number::Database, source,
                        "There is no schema version " + std::to_string(version) +
                            " (this library makes versions 1 to " + std::to_string(current) + ")");
  // Nothing here commits or rolls back: the caller does, as Create_Sqlite_File does, which also
  // removes the file on a failure.
  db.Execute_Fixed(schema.base_sql, source);
  // Leaving out the mark is harmless: SQLite's Read_Version takes a mark of 0 beside the
  // GPS_READINGS table as version 1.
  if (version == 1) return;
  for (const Schema_Migration& m : schema.migrations)
    if (m.version <= version) Run_Migration(db, m, source);
  schema.write_version(db, version, source);
}

Schema_Versions Upgrade_Schema(Engine_Connection& db, const Engine_Schema& schema,
                               const char* source) {
  const int current = Current_Version(schema, source);
  // Stays outside the try, whose handler rolls back a transaction that has to be open first.
  schema.begin_change(db, source);
  try {
    // Read under the change's lock: a second upgrade that waited sees the first one's work.
    const int found = schema.read_version(db, source);
    // Has to come before the test for less than 1, which would otherwise report a database without
    // tables as wrongly marked. A mark of -1 passes here and is refused there.
    if (found == 0)
      Raise_Storage_Error(error_number::Database, source,
                          "The database holds no Morvek tables (no table GPS_READINGS): there "
                          "is nothing to upgrade");
    if (found > current)
      Raise_Storage_Error(error_number::Database, source,
                          "The database has schema version " + std::to_string(found) +
                              ", newer than version " + std::to_string(current) +
                              " that this library knows: nothing was changed (a newer "
                              "Morvek reads it)");
    if (found < 1)
      Raise_Storage_Error(error_number::Database, source,
                          "The database is marked with schema version " + std::to_string(found) +
                              ", which is no version of Morvek's: nothing was changed");
    // No statement has changed anything yet, so the rollback just ends the transaction and lets go
    // of its lock.
    if (found == current) {
      db.Rollback();
      return {found, found};
    }
    try {
      // With 2 found and 4 current, migrations 3 and 4 run, in that order.
      for (const Schema_Migration& m : schema.migrations)
        if (m.version > found) Run_Migration(db, m, source);
      schema.write_version(db, current, source);
      db.Commit(source);
    } catch (const Database_Error& e) {
      // Thrown from inside the outer try, so the rollback below makes the promise of no change
      // true. A failed mark or commit gets this text too.
      throw Database_Error(error_number::Database, source,
                           "Cannot upgrade the database from schema version " +
                               std::to_string(found) + " to " + std::to_string(current) + ": " +
                               e.Description() + "; nothing was changed",
                           e.Engine_Code(), e.Engine_State());
    }
    return {found, current};
  } catch (...) {
    // The version refusals above also end here. SQLite's Rollback does nothing when no transaction
    // is open, so a migration that already ended it causes no second error.
    db.Rollback();
    throw;
  }
}

}  // namespace morvek::detail
