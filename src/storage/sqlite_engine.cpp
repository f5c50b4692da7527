// The SQLite engine's connection: transactions, keys and statements on one open file.

#include "storage/sqlite_engine.hpp"

#include <sqlite3.h>

#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"
#include "storage/connection_string.hpp"
#include "storage/sqlite_statement.hpp"

namespace morvek::detail {
namespace {

class Sqlite_Connection final : public Engine_Connection {
 public:
  explicit Sqlite_Connection(sqlite3* db) : db_(db) {}
  ~Sqlite_Connection() override { sqlite3_close_v2(db_); }
  Sqlite_Connection(const Sqlite_Connection&) = delete;
  Sqlite_Connection& operator=(const Sqlite_Connection&) = delete;

  // Settings every connection gets; the busy state lives in the connection object, whose
  // address stays put for the handler.
  void Configure(const std::string& shown_name, const char* source) {
    sqlite3_extended_result_codes(db_, 1);
    // Writers of other threads or processes hold the lock for milliseconds: wait for them
    // instead of failing with "database is locked".
    sqlite3_busy_handler(db_, Busy_Wait_Handler, &busy_);
    // FULL: when a commit returns, the row is on disk whatever the journal mode.
    Execute_Fixed("PRAGMA synchronous=FULL", source);
    // Reading the schema here makes a file that is no database fail at open.
    if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      Raise_Sqlite_Error(db_, source, shown_name);
  }

  std::unique_ptr<Engine_Statement> Prepare(std::string_view sql, const char* source) override {
    return std::make_unique<Sqlite_Statement>(db_, sql, source);
  }

  void Execute_Fixed(const char* sql, const char* source) override {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      Raise_Sqlite_Error(db_, source);
  }

  void Begin_Write(const char* source) override { Execute_Fixed("BEGIN IMMEDIATE", source); }
  void Commit(const char* source) override { Execute_Fixed("COMMIT", source); }
  void Rollback() noexcept override {
    if (In_Transaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool In_Transaction() const override { return sqlite3_get_autocommit(db_) == 0; }

  std::vector<std::string> Primary_Key(const std::string& schema, const std::string& table,
                                       const char* source) override {
    Sqlite_Statement keys(
        db_, "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk", source);
    keys.Bind(1, Variant(table));
    keys.Bind(2, Variant(schema));
    std::vector<std::string> names;
    while (keys.Step()) names.push_back(keys.Value(0, Column_Kind::Plain).To_String());
    return names;
  }

  bool Has_Row_Ids() const override { return true; }
  // The rowid is the engine's own number, written as a literal to keep all 64 bits.
  std::string Inserted_Row_Condition() const override {
    return " WHERE rowid = " + std::to_string(sqlite3_last_insert_rowid(db_));
  }

 private:
  sqlite3* db_;
  Busy_Wait busy_;
};

}  // namespace

std::unique_ptr<Engine_Connection> Open_Sqlite_File(const std::string& path,
                                                    const std::string& shown_name,
                                                    const char* source) {
  // A name holding NUL would open the file named by the text before it: no such file.
  if (path.find('\0') != std::string::npos)
    throw Database_Error(error_number::Database, source,
                         shown_name.empty() ? "unable to open database file"
                                            : "unable to open database file: " + shown_name,
                         SQLITE_CANTOPEN);
  // READWRITE without CREATE: a wrong path is an error, never a new empty database.
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(Literal_File_Path(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    try {
      Raise_Sqlite_Error(db, source, shown_name);
    } catch (...) {
      sqlite3_close_v2(db);
      throw;
    }
  }
  auto connection = std::make_unique<Sqlite_Connection>(db);  // closes `db` from here on
  connection->Configure(shown_name, source);
  return connection;
}

}  // namespace morvek::detail
