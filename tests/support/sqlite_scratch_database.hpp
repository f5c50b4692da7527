/*
 * Keeps one database file per object and lets a test run SQL on it beside the library. The
 * constructor clears the path and has the library create the database; after that each Exec or
 * Each_Row opens the file, does its work and closes it again. The trigger helpers build their SQL
 * and go through Exec, so they keep no state in the object. The destructor deletes the file
 * together with its side files.
 */
#pragma once
// A scratch database of the SQLite engine: a new file in the scratch folder, reached with
// SQLite's own C API on a connection opened for each look, so that no connection stays
// open between them (tests fork writers and fill the disk under the file).

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "morvek/database.hpp"
#include "support/scratch_database.hpp"
#include "support/scratch_dir.hpp"

namespace morvek::test {

class Sqlite_Scratch_Database : public Scratch_Database {
 public:
  // `tag` names the file: <tag>-<process>-<n>.db.
  explicit Sqlite_Scratch_Database(const std::string& tag)
      : path_(Unique_Path(tag)), connection_string_("Data Source=" + path_) {
    // Process ids come round again, so a run that ended early may have left this name behind. A
    // stale journal beside a new file could be applied to it.
    Remove_Database_Files(path_);
    Create_Database_For_Connection(connection_string_);
  }
  ~Sqlite_Scratch_Database() override { Remove_Database_Files(path_); }

  const std::string& Path() const { return path_; }
  const std::string& Connection_String() const override { return connection_string_; }
  std::string Unreachable_Connection_String() const override {
    return "Data Source=" + path_ + ".missing";
  }

  void Exec(const std::string& sql) const override {
    sqlite3* db = Open_File();
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message stays null on success. On failure SQLite allocates it, so it is copied and then
    // released with sqlite3_free.
    const std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + text);
  }

  void Each_Row(const std::string& sql, const Row_Handler& handle) const override {
    sqlite3* db = Open_File();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      // The error text belongs to the connection and has to be copied before the close.
      const std::string text = sqlite3_errmsg(db);
      sqlite3_close(db);
      throw std::runtime_error(sql + ": " + text);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_NULL:
            row.emplace_back("NULL");
            break;
          case SQLITE_FLOAT:
            // SQLite's own text for a whole float is "1.0", while the common form for all engines
            // is "1".
            row.push_back(Shortest_Text(sqlite3_column_double(stmt, i)));
            break;
          default:
            row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        }
      }
      handle(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }

  void Refuse(const std::string& name, const std::string& timing, const std::string& table,
              const std::string& condition) const override {
    // ABORT undoes the refused statement but leaves an open transaction usable, whereas a
    // PostgreSQL exception fails the whole transaction.
    Exec("CREATE TRIGGER " + name + " " + timing + " ON " + table +
         (condition.empty() ? "" : " WHEN " + condition) +
         " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  }
  // Trigger names are unique within an SQLite database, so no table is needed.
  void Allow(const std::string& name) const override { Exec("DROP TRIGGER " + name); }

  void Log_Writes(const std::string& table, const std::string& id_column) const override {
    const std::string log = table + "_WRITES";
    // An SQLite trigger takes a single event, hence one for inserts and one for updates, both
    // feeding the same log.
    Exec("CREATE TABLE " + log + " (SEQ INTEGER PRIMARY KEY, N INTEGER);" + "CREATE TRIGGER " +
         table + "_INSERTED AFTER INSERT ON " + table + " BEGIN INSERT INTO " + log +
         " (N) VALUES (NEW." + id_column + "); END;" + "CREATE TRIGGER " + table +
         "_UPDATED AFTER UPDATE ON " + table + " BEGIN INSERT INTO " + log + " (N) VALUES (NEW." +
         id_column + "); END;");
  }

 private:
  sqlite3* Open_File() const {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database. A
    // failed open can still return a handle, which must be closed.
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      throw std::runtime_error("cannot open " + path_);
    }
    // Waits up to 10 seconds for a lock another connection holds before reporting the database as
    // busy.
    sqlite3_busy_timeout(db, 10000);
    return db;
  }

  std::string path_, connection_string_;
};

}  // namespace morvek::test
