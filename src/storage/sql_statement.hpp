#pragma once
// A prepared SQLite statement owned for the length of one operation, finalized however
// the operation ends.

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace morvek::detail {

class Sql_Statement {
 public:
  // Compiles exactly one statement; a second statement in `sql` (anything but blanks,
  // comments and semicolons after the first) is refused, so text meant as one query
  // cannot run more. Errors raise the engine error with `source`.
  Sql_Statement(sqlite3* db, std::string_view sql, const char* source);
  ~Sql_Statement();
  Sql_Statement(const Sql_Statement&) = delete;
  Sql_Statement& operator=(const Sql_Statement&) = delete;

  sqlite3_stmt* Get() const noexcept { return stmt_; }
  // One step: true when a row is ready, false when done; errors raise the engine error.
  bool Step();
  // Steps until done (for statements that return no rows).
  void Run();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  const char* source_;
};

// Runs a fixed statement text of the layer's own (no outside text), such as BEGIN.
void Execute_Fixed(sqlite3* db, const char* sql, const char* source);

// `name` as an SQL identifier in double quotes, inner quotes doubled.
std::string Quote_Identifier(std::string_view name);

}  // namespace morvek::detail
