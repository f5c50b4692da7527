// PostgreSQL in the engine registry: a server database named by "Provider=PostgreSQL;...".

#include "storage/postgres/postgres_entry.hpp"

#include "morvek/recordset.hpp"
#include "schema_sql.hpp"
#include "storage/postgres/postgres_engine.hpp"

namespace morvek::detail {
namespace {

bool Serves_Provider(std::string_view provider) {
  // "PostgreSQL", "Npgsql", ...
  const std::string name = Provider_Key(provider);
  return name.find("postgres") != std::string::npos || name.find("pgsql") != std::string::npos;
}

void Create(const Connection_Settings& settings, const char* source) {
  auto db = Open_Postgres(settings, source);
  // One transaction: tables that exist already (or any failure) leave nothing behind.
  try {
    db->Begin_Write(source);
    db->Execute_Fixed(kPostgresSchemaSql, source);
    db->Commit(source);
  } catch (const Database_Error& e) {
    db->Rollback();
    throw Database_Error(error_number::Database, source,
                         "Cannot create the database tables: " + e.Description(), e.Engine_Code(),
                         e.Engine_State());
  }
}

}  // namespace

const Engine_Entry& Postgres_Engine_Entry() {
  static const Engine_Entry entry{"PostgreSQL", Serves_Provider, Open_Postgres, Create,
                                  kPostgresSchemaSql};
  return entry;
}

}  // namespace morvek::detail
