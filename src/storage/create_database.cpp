// Create_Database: a new database file holding the library's schema.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "schema_sql.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine_error.hpp"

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

  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(detail::Literal_File_Path(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string failure;
  if (rc == SQLITE_OK) {
    const std::string script = std::string("BEGIN;\n") + detail::kSchemaSql + "\nCOMMIT;";
    rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) failure = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  if (sqlite3_close(db) != SQLITE_OK && failure.empty()) failure = "the file could not be closed";
  if (!failure.empty()) {
    ::unlink(path.c_str());
    Cannot_Create(path, failure);
  }
}

}  // namespace morvek
