// The SQLite engine's connection: transactions, keys and statements on one open file.

#include "storage/sqlite/sqlite_engine.hpp"
#include "storage/sqlite/sqlite_functions.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"
#include "storage/connection_string.hpp"
#include "storage/sqlite/file_watch.hpp"
#include "storage/sqlite/sqlite_statement.hpp"

namespace morvek::detail {
namespace {

// What decides which file a path opens and with which rights: the file itself, its mode
// and its owner.
struct File_Identity {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  bool operator==(const File_Identity&) const = default;
};

bool Identity_Of(const std::string& path, File_Identity& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino, info.st_mode, info.st_uid, info.st_gid};
  return true;
}

// Reading the schema makes a file that is no database fail at open.
constexpr const char* kSchemaProbe = "SELECT count(*) FROM sqlite_master";

class Sqlite_Connection final : public Engine_Connection {
 public:
  Sqlite_Connection(sqlite3* db, std::string path, std::string shown_name)
      : db_(db), path_(std::move(path)), shown_name_(std::move(shown_name)) {}
  ~Sqlite_Connection() override {
    Drop_Cached_Statements();
    Sqlite().sqlite3_close_v2(db_);
  }
  Sqlite_Connection(const Sqlite_Connection&) = delete;
  Sqlite_Connection& operator=(const Sqlite_Connection&) = delete;

  // The identity of the file at the path, taken before and after opening it: when both
  // agree, the open file is that file, and a later call can tell whether a new open
  // would still reach it.
  void Note_Identity(const File_Identity& before) {
    watch_ = std::make_unique<File_Watch>(path_);  // before the look, so nothing is missed
    File_Identity after;
    identity_known_ = Identity_Of(path_, after) && after == before;
    identity_ = after;
  }

  // Settings every connection gets; the busy state lives in the connection object, whose
  // address stays put for the handler.
  void Configure(const std::string& shown_name, const char* source) {
    Sqlite().sqlite3_extended_result_codes(db_, 1);
    // Writers of other threads or processes hold the lock for milliseconds: wait for them
    // instead of failing with "database is locked".
    Sqlite().sqlite3_busy_handler(db_, Busy_Wait_Handler, &busy_);
    // FULL: when a commit returns, the row is on disk whatever the journal mode.
    Execute_Fixed("PRAGMA synchronous=FULL", source);
    Count_Statement();
    if (Sqlite().sqlite3_exec(db_, kSchemaProbe, nullptr, nullptr, nullptr) != SQLITE_OK)
      Raise_Sqlite_Error(db_, source, shown_name);
  }

  // A new open of the path would open the same file with the same rights when the file
  // there is still the open one with the same mode and owner (the open file cannot be
  // removed and its inode reused while it is open). What a new open would then do is
  // read the schema: the call's first statement does that here, and a failure that the
  // open would have met there (a file overwritten in place, a lock that keeps the file
  // unread) is raised as the connection's (Sqlite_Call_State), with the open's text. So
  // the check costs no statement, and most calls not even a look at the path: the
  // kernel's notifications say that nothing happened to it (File_Watch).
  bool Ready_For_Reuse(const char*) override {
    if (!identity_known_) return false;
    File_Identity now;
    if (!(watch_ != nullptr && watch_->Quiet()) && (!Identity_Of(path_, now) || now != identity_))
      return false;
    call_.first_since_reuse = true;
    return true;
  }

  std::unique_ptr<Engine_Statement> Prepare(std::string_view sql, const char* source) override {
    return std::make_unique<Sqlite_Statement>(db_, call_, sql, source);
  }

  void Execute_Fixed(const char* sql, const char* source) override {
    Count_Statement();
    if (Sqlite().sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      call_.Raise(db_, source, false);
    call_.Succeeded();
  }

  void Begin_Write(const char* source) override { Execute_Fixed("BEGIN IMMEDIATE", source); }
  void Commit(const char* source) override { Execute_Fixed("COMMIT", source); }
  void Rollback() noexcept override {
    if (!In_Transaction()) return;
    Count_Statement();
    Sqlite().sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool In_Transaction() const override { return Sqlite().sqlite3_get_autocommit(db_) == 0; }

  // Keys of the main database are kept while its schema stays the same (a write through a
  // recordset asks for its table's key each time); those of others are read each time.
  std::vector<std::string> Primary_Key(const std::string& schema, const std::string& table,
                                       const char* source) override {
    if (schema != "main") return Read_Primary_Key(schema, table, source);
    std::int64_t version = 0;
    {
      Lent_Statement cookie = Prepare_Cached("PRAGMA main.schema_version", source);
      if (cookie->Step())
        version = static_cast<std::int64_t>(cookie->Value(0, Column_Kind::Plain).To_Double());
    }
    if (version != keys_version_) {
      keys_.clear();
      keys_version_ = version;
    }
    auto found = keys_.find(table);
    if (found != keys_.end()) return found->second;
    std::vector<std::string> names = Read_Primary_Key(schema, table, source);
    keys_.emplace(table, names);
    return names;
  }

  // AUTOINCREMENT is allowed on an INTEGER PRIMARY KEY of a rowid table alone, the one
  // kind of key that is the rowid; the schema's facts come without a statement.
  // The answer is kept while the tables stay as they were: a batch of many saves asks once.
  bool Inserts_Assign_Row_Id(const std::string& table, const std::string& key) override {
    const std::uint64_t version = Tables_Generation();
    if (version != row_id_version_) {
      row_id_keys_.clear();
      row_id_version_ = version;
    }
    for (const Row_Id_Key& known : row_id_keys_)
      if (known.table == table && known.key == key) return known.assigns;
    int autoincrement = 0;
    const bool assigns = Sqlite().sqlite3_table_column_metadata(
                             db_, "main", table.c_str(), key.c_str(), nullptr, nullptr, nullptr,
                             nullptr, &autoincrement) == SQLITE_OK &&
                         autoincrement != 0;
    row_id_keys_.push_back({table, key, assigns});
    return assigns;
  }
  std::int64_t Last_Row_Id() const override { return Sqlite().sqlite3_last_insert_rowid(db_); }

  // The rowid is the engine's own 64-bit number, which SQL reads on the same connection;
  // the text stays the same from insert to insert, so its statement is compiled once.
  std::string Last_Insert_Condition() const override {
    return " WHERE rowid = last_insert_rowid()";
  }

  // A missing table or column, or a statement that no longer compiles, is SQLite's
  // generic error (its text names what is missing); SQLITE_SCHEMA when the schema changed
  // under a statement that could not be compiled again.
  // The pager's data version moves with every commit of any connection, this one's too;
  // inside a transaction it is the version the transaction reads.
  std::uint64_t Tables_Generation() override {
    unsigned int version = 0;
    Sqlite().sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
  }

  bool Is_Schema_Mismatch(const Database_Error& error) const override {
    const int primary = error.Engine_Code() & 0xFF;
    return error.Engine_Code() != 0 && (primary == SQLITE_ERROR || primary == SQLITE_SCHEMA);
  }

 private:
  std::vector<std::string> Read_Primary_Key(const std::string& schema, const std::string& table,
                                            const char* source) {
    Lent_Statement keys = Prepare_Cached(
        "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk", source);
    keys->Bind(1, Variant(table));
    keys->Bind(2, Variant(schema));
    std::vector<std::string> names;
    while (keys->Step()) names.push_back(keys->Value(0, Column_Kind::Plain).To_String());
    return names;
  }

  sqlite3* db_;
  Sqlite_Call_State call_;
  Busy_Wait busy_;
  std::string path_;
  std::string shown_name_;
  File_Identity identity_;
  bool identity_known_ = false;
  std::unique_ptr<File_Watch> watch_;
  std::int64_t keys_version_ = -1;  // the schema version keys_ were read under
  std::unordered_map<std::string, std::vector<std::string>> keys_;
  struct Row_Id_Key {
    std::string table, key;
    bool assigns;  // the key is the table's rowid
  };
  std::uint64_t row_id_version_ = 0;     // the data version row_id_keys_ were read under
  std::vector<Row_Id_Key> row_id_keys_;  // the few stored tables a connection writes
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
  File_Identity before;
  const bool found = Identity_Of(path, before);
  // READWRITE without CREATE: a wrong path is an error, never a new empty database.
  // NOMUTEX: a connection belongs to one thread, so SQLite need not lock it at each call.
  sqlite3* db = nullptr;
  const int rc = Sqlite().sqlite3_open_v2(Literal_File_Path(path).c_str(), &db,
                                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    try {
      Raise_Sqlite_Error(db, source, shown_name);
    } catch (...) {
      Sqlite().sqlite3_close_v2(db);
      throw;
    }
  }
  // Closes `db` from here on.
  auto connection = std::make_unique<Sqlite_Connection>(db, path, shown_name);
  connection->Configure(shown_name, source);
  if (found) connection->Note_Identity(before);
  return connection;
}

}  // namespace morvek::detail
