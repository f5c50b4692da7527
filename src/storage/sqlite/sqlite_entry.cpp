// SQLite in the engine registry: database files named by "Data Source=FILE".

#include "storage/sqlite/sqlite_entry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "schema_sql.hpp"
#include "storage/engine_error.hpp"
#include "storage/schema_upgrade.hpp"
#include "storage/sqlite/sqlite_engine.hpp"

namespace morvek::detail {
namespace {

const std::string& Database_File(const Connection_Settings& settings, const char* source) {
  if (settings.data_source.empty())
    Raise_Storage_Error(error_number::Database, source,
                        "The connection string names no database file (Data Source)");
  return settings.data_source;
}

std::unique_ptr<Engine_Connection> Open(const Connection_Settings& settings, const char* source) {
  const std::string& path = Database_File(settings, source);
  return Open_Sqlite_File(path, Printable_Setting(path), source);
}

[[noreturn]] void Cannot_Create(const std::string& path, const std::string& why,
                                const char* source) {
  Raise_Storage_Error(error_number::Database, source,
                      "Cannot create the database " + path + ": " + why);
}

void Create(const Connection_Settings& settings, int schema_version, const char* source) {
  Create_Sqlite_File(Database_File(settings, source), schema_version, source);
}

std::int32_t Single_Number(Engine_Connection& db, const char* sql, const char* source) {
  auto statement = db.Prepare(sql, source);
  return statement->Step() ? statement->Value(0, Column_Kind::Plain).To_Long() : 0;
}

// The version lives in the file's header (PRAGMA user_version): it is written in the
// transaction that changes the schema, and a file made before versions were kept has 0
// there.
int Read_Version(Engine_Connection& db, const char* source) {
  if (Single_Number(db,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                    "name = 'GPS_READINGS' COLLATE NOCASE",
                    source) == 0)
    return 0;
  const std::int32_t mark = Single_Number(db, "PRAGMA user_version", source);
  return mark == 0 ? 1 : mark;
}

void Write_Version(Engine_Connection& db, int version, const char* source) {
  db.Execute_Fixed(("PRAGMA user_version = " + std::to_string(version)).c_str(), source);
}

// BEGIN IMMEDIATE takes the file's write lock, which a second upgrade waits for.
void Begin_Change(Engine_Connection& db, const char* source) { db.Begin_Write(source); }

}  // namespace

void Create_Sqlite_File(const std::string& path, int schema_version, const char* source) {
  // O_EXCL claims the name atomically, so an existing file (or one another process is
  // creating at the same moment) is never overwritten. SQLite takes an empty file as an
  // empty database.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    Cannot_Create(path, errno == EEXIST ? "the file already exists" : std::strerror(errno), source);
  ::close(fd);

  std::string failure;
  try {
    auto db = Open_Sqlite_File(path, "", source);
    db->Begin_Write(source);
    Install_Schema(*db, Sqlite_Engine_Entry().schema, schema_version, source);
    db->Commit(source);
  } catch (const Error& e) {
    failure = e.Description();
  }
  if (!failure.empty()) {
    ::unlink(path.c_str());
    Cannot_Create(path, failure, source);
  }
}

const Engine_Entry& Sqlite_Engine_Entry() {
  static const Engine_Entry entry{
      "SQLite",
      Is_Supported_Provider,
      Open,
      Create,
      {kSchemaSql, kSqliteMigrations, Read_Version, Write_Version, Begin_Change}};
  return entry;
}

}  // namespace morvek::detail
