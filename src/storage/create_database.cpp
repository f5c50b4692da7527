// Create_Database: a new database file holding the library's schema.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "schema_sql.hpp"
#include "storage/engine_error.hpp"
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

}  // namespace morvek
