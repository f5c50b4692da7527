// PostgreSQL in the engine registry: a server database named by "Provider=PostgreSQL;...".

#include "storage/postgres/postgres_entry.hpp"

#include <optional>

#include "morvek/recordset.hpp"
#include "schema_sql.hpp"
#include "storage/postgres/postgres_engine.hpp"
#include "storage/schema_upgrade.hpp"
#include "storage/sql_text.hpp"

namespace morvek::detail {
namespace {

bool Serves_Provider(std::string_view provider) {
  // "PostgreSQL", "Npgsql", ...
  const std::string name = Provider_Key(provider);
  return name.find("postgres") != std::string::npos || name.find("pgsql") != std::string::npos;
}

void Create(const Connection_Settings& settings, int schema_version, const char* source) {
  auto db = Open_Postgres(settings, source);
  // One transaction: tables that exist already (or any failure) leave nothing behind.
  try {
    db->Begin_Write(source);
    Install_Schema(*db, Postgres_Engine_Entry().schema, schema_version, source);
    db->Commit(source);
  } catch (const Database_Error& e) {
    db->Rollback();
    throw Database_Error(error_number::Database, source,
                         "Cannot create the database tables: " + e.Description(), e.Engine_Code(),
                         e.Engine_State());
  }
}

// The version is the view MORVEK_SCHEMA_VERSION (one row, one column VERSION) in the
// schema that holds the tables the library's queries find (GPS_READINGS by the search
// path). A view, not a table: it is dumped and restored with the tables, read by any
// client, changed in the transaction that changes the schema, and it holds no rows a
// host could edit or delete.
struct Version_Place {
  std::string schema;  // of GPS_READINGS
  bool marked = false;
};

std::optional<Version_Place> Find_Version_Place(Engine_Connection& db, const char* source) {
  auto found = db.Prepare(
      "SELECT n.nspname, EXISTS (SELECT 1 FROM pg_class v WHERE v.relnamespace = n.oid AND "
      "v.relname = 'morvek_schema_version') FROM pg_class c JOIN pg_namespace n ON n.oid = "
      "c.relnamespace WHERE c.oid = to_regclass('gps_readings')",
      source);
  if (!found->Step()) return std::nullopt;
  return Version_Place{found->Value(0, Column_Kind::Plain).To_String(),
                       found->Value(1, Column_Kind::Plain).To_Boolean()};
}

int Read_Version(Engine_Connection& db, const char* source) {
  const std::optional<Version_Place> place = Find_Version_Place(db, source);
  if (!place) return 0;
  if (!place->marked) return 1;
  auto mark = db.Prepare(
      "SELECT VERSION FROM " + Quote_Identifier(place->schema) + ".MORVEK_SCHEMA_VERSION", source);
  return mark->Step() ? mark->Value(0, Column_Kind::Plain).To_Long() : 1;
}

void Write_Version(Engine_Connection& db, int version, const char* source) {
  const std::optional<Version_Place> place = Find_Version_Place(db, source);
  if (!place)
    throw Database_Error(error_number::Database, source,
                         "The schema holds no table GPS_READINGS to mark with its version");
  const std::string view = Quote_Identifier(place->schema) + ".MORVEK_SCHEMA_VERSION";
  const std::string sql = "CREATE OR REPLACE VIEW " + view + " AS SELECT " +
                          std::to_string(version) + " AS VERSION; COMMENT ON VIEW " + view +
                          " IS 'The version of the Morvek schema of these tables (morvek db "
                          "upgrade moves it on)'";
  db.Execute_Fixed(sql.c_str(), source);
}

// Schema changes of one database queue for one transaction-scoped advisory lock, so a
// second upgrade waits (up to the lock wait limit) and then finds the first one's version.
void Begin_Change(Engine_Connection& db, const char* source) {
  db.Begin_Write(source);
  db.Execute_Fixed("SELECT pg_advisory_xact_lock(hashtext('morvek schema change'))", source);
}

}  // namespace

const Engine_Entry& Postgres_Engine_Entry() {
  static const Engine_Entry entry{
      "PostgreSQL",
      Serves_Provider,
      Open_Postgres,
      Create,
      {kPostgresSchemaSql, kPostgresMigrations, Read_Version, Write_Version, Begin_Change}};
  return entry;
}

}  // namespace morvek::detail
