// Create_Database: a new database file holding the library's schema; the same for the
// database a connection string names, an SQLite file or a PostgreSQL database.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "schema_sql.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine.hpp"
#include "storage/engine_error.hpp"
#include "storage/postgres_engine.hpp"
#include "storage/sqlite_engine.hpp"

namespace morvek {
namespace {

constexpr const char* kSource = "Morvek.Database";

[[noreturn]] void Cannot_Create(const std::string& path, const std::string& why) {
  detail::Raise_Storage_Error(error_number::Database, kSource,
                              "Cannot create the database " + path + ": " + why);
}

}  // namespace

void Create_Database(const std::string& path) {
  // O_EXCL claims the name atomically, so an existing file (or one another process is
  // creating at the same moment) is never overwritten. SQLite takes an empty file as an
  // empty database.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    Cannot_Create(path, errno == EEXIST ? "the file already exists" : std::strerror(errno));
  ::close(fd);

  std::string failure;
  try {
    auto db = detail::Open_Sqlite_File(path, "", kSource);
    const std::string script = std::string("BEGIN;\n") + detail::kSchemaSql + "\nCOMMIT;";
    db->Execute_Fixed(script.c_str(), kSource);
  } catch (const Error& e) {
    failure = e.Description();
  }
  if (!failure.empty()) {
    ::unlink(path.c_str());
    Cannot_Create(path, failure);
  }
}

void Create_Database_For_Connection(const std::string& connection_string) {
  const detail::Connection_Settings settings = detail::Parse_Connection_String(connection_string);
  switch (detail::Engine_Of_Provider(settings.provider)) {
    case detail::Engine_Kind::PostgreSQL:
      break;
    case detail::Engine_Kind::SQLite:
      if (!settings.data_source.empty()) return Create_Database(settings.data_source);
      [[fallthrough]];
    case detail::Engine_Kind::Unsupported:
      // An unsupported provider or a string naming no file: the error opening it gives.
      detail::Open_Engine(connection_string, kSource);
      return;
  }
  auto db = detail::Open_Postgres(settings, kSource);
  // One transaction: tables that exist already (or any failure) leave nothing behind.
  try {
    db->Begin_Write(kSource);
    db->Execute_Fixed(detail::kPostgresSchemaSql, kSource);
    db->Commit(kSource);
  } catch (const Database_Error& e) {
    db->Rollback();
    throw Database_Error(error_number::Database, kSource,
                         "Cannot create the database tables: " + e.Description(), e.Engine_Code(),
                         e.Engine_State());
  }
}

}  // namespace morvek
