// Connection: one open SQLite database file, and its by-name members.

#include <sqlite3.h>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine_error.hpp"
#include "storage/sql_statement.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Connection> registration("Morvek.Connection");

}  // namespace

Connection::Connection() : busy_(std::make_unique<detail::Busy_Wait>()) {}
Connection::~Connection() { Close(); }

std::shared_ptr<Connection> Connection::Create() { return std::make_shared<Connection>(); }

void Connection::Open(const std::string& connection_string) {
  if (db_ != nullptr)
    detail::Raise_Storage_Error(database_error::Object_Open, detail::kConnectionSource,
                                "Operation is not allowed when the connection is open");
  const detail::Connection_Settings settings = detail::Parse_Connection_String(connection_string);
  if (!detail::Is_Supported_Provider(settings.provider))
    detail::Raise_Storage_Error(error_number::Database, detail::kConnectionSource,
                                "Provider not supported: \"" + settings.provider +
                                    "\"; use an SQLite database file (Data Source=FILE)");
  if (settings.data_source.empty())
    detail::Raise_Storage_Error(error_number::Database, detail::kConnectionSource,
                                "The connection string names no database file (Data Source)");

  // READWRITE without CREATE: a wrong path is an error, never a new empty database.
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(detail::Literal_File_Path(settings.data_source).c_str(), &db,
                                 SQLITE_OPEN_READWRITE, nullptr);
  try {
    if (rc != SQLITE_OK)
      detail::Raise_Engine_Error(db, detail::kConnectionSource, settings.data_source);
    sqlite3_extended_result_codes(db, 1);
    // Writers of other threads or processes hold the lock for milliseconds: wait for them
    // instead of failing with "database is locked".
    sqlite3_busy_handler(db, detail::Busy_Wait_Handler, busy_.get());
    // FULL: when a commit returns, the row is on disk whatever the journal mode.
    detail::Execute_Fixed(db, "PRAGMA synchronous=FULL", detail::kConnectionSource);
    // Reading the schema here makes a file that is no database fail at Open.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      detail::Raise_Engine_Error(db, detail::kConnectionSource, settings.data_source);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  db_ = db;
}

void Connection::Close() noexcept {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

Variant Connection::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    detail::Member_Table<Connection> t;
    t.Method("Open", [](Connection& c, Args& a) {
      c.Open(detail::Arg_Missing(a, 0) ? c.Connection_String() : a[0].To_String());
      return Variant();
    });
    t.Method("Close", [](Connection& c, Args&) {
      if (!c.Is_Open())
        detail::Raise_Storage_Error(database_error::Object_Closed, detail::kConnectionSource,
                                    "Operation is not allowed when the connection is closed");
      c.Close();
      return Variant();
    });
    t.Get("State", [](Connection& c, Args&) { return Variant(std::int32_t{c.Is_Open() ? 1 : 0}); });
    t.Get("ConnectionString", [](Connection& c, Args&) { return Variant(c.Connection_String()); });
    t.Put("ConnectionString", [](Connection& c, Args& a) {
      c.Set_Connection_String(detail::Put_Value(a).To_String());
      return Variant();
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
