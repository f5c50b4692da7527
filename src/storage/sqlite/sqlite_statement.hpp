#pragma once
// The SQLite engine's prepared statement, and raising SQLite's errors.

#include <string_view>
#include <vector>

#include "storage/engine.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace morvek::detail {

// Raises error_number::Database with SQLite's message for `db` (sqlite3_errmsg), followed
// by ": " and `context` when one is given, and SQLite's extended result code.
[[noreturn]] void Raise_Sqlite_Error(sqlite3* db, const char* source,
                                     std::string_view context = {});

// What a connection kept from an earlier call knows about the call it serves now. Its
// first statement is the first to read the file since the connection was last used; a
// file that is no database (any more) or that another connection keeps locked fails that
// statement as it fails a new open, which reads the schema first: that failure is the
// connection's, and is raised as such.
struct Sqlite_Call_State {
  bool first_since_reuse = false;

  // Raises SQLite's error for `db` with `source`, or with the connection's source when
  // this is the first statement since reuse and the failure is one an open meets: a file
  // that is no database, or (for a statement that only reads, which needs the lock an
  // open needs to read the schema) a lock it could not get.
  [[noreturn]] void Raise(sqlite3* db, const char* source, bool reads_only) const;
  // Notes a statement that read the file without failing.
  void Succeeded() noexcept { first_since_reuse = false; }
};

class Sqlite_Statement final : public Engine_Statement {
 public:
  // Compiles exactly one statement of `sql` on `db` (anything but blanks, comments and
  // semicolons after it is refused) and describes its result columns.
  Sqlite_Statement(sqlite3* db, Sqlite_Call_State& call, std::string_view sql, const char* source);
  ~Sqlite_Statement() override;
  Sqlite_Statement(const Sqlite_Statement&) = delete;
  Sqlite_Statement& operator=(const Sqlite_Statement&) = delete;

  void Bind(int index, const Variant& value) override;
  bool Step() override;
  void Reset() noexcept override;
  int Column_Count() const override { return static_cast<int>(columns_.size()); }
  const Column_Info& Column(int index) const override;
  Variant Value(int index, Column_Kind kind) const override;
  std::int64_t Rows_Changed() const override;

 private:
  // Describes the result columns; again after SQLite recompiled the statement for a
  // changed schema ("SELECT *" may then have other columns).
  void Describe_Columns();

  sqlite3* db_;
  Sqlite_Call_State& call_;
  sqlite3_stmt* stmt_ = nullptr;
  bool running_ = false;  // stepped since the last reset: counted as sent
  const char* source_;
  std::vector<Column_Info> columns_;
  int recompiled_ = 0;  // recompilations seen when the columns were described
};

}  // namespace morvek::detail
