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

class Sqlite_Statement final : public Engine_Statement {
 public:
  // Compiles exactly one statement of `sql` on `db` (anything but blanks, comments and
  // semicolons after it is refused) and describes its result columns.
  Sqlite_Statement(sqlite3* db, std::string_view sql, const char* source);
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
  sqlite3_stmt* stmt_ = nullptr;
  const char* source_;
  std::vector<Column_Info> columns_;
  int recompiled_ = 0;  // recompilations seen when the columns were described
};

}  // namespace morvek::detail
