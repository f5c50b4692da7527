/*
 * Compiles one SQL text, steps it to its end and finalizes it when the object goes. The
 * constructor compiles the leading statement, then has Only_Filler try the remaining text, so a
 * finished object holds a single live statement. Run repeats Step, which raises a failure under
 * the source kept since construction. The connection is borrowed: it is used for error texts and
 * not closed here.
 */
#include "storage/sql_statement.hpp"

#include <sqlite3.h>

#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

// True when `tail` holds only blanks, comments and semicolons.
bool Only_Filler(sqlite3* db, const char* tail, const char* end, const char* source) {
  while (tail < end) {
    if (*tail == '\0') return false;  // text after an embedded NUL would be dropped unseen
    sqlite3_stmt* next = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &rest) != SQLITE_OK)
      Raise_Engine_Error(db, source);
    // The tail compiled to a statement, as " SELECT 2" does after "SELECT 1; SELECT 2"; filler
    // compiles to null.
    if (next != nullptr) {
      sqlite3_finalize(next);
      return false;
    }
    if (rest == tail) break;
    tail = rest;
  }
  return true;
}

}  // namespace

Sql_Statement::Sql_Statement(sqlite3* db, std::string_view sql, const char* source)
    : db_(db), source_(source) {
  if (db == nullptr)
    Raise_Storage_Error(database_error::Object_Closed, source,
                        "Operation is not allowed when the connection is closed");
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK)
    Raise_Engine_Error(db, source);
  if (stmt_ == nullptr)
    Raise_Storage_Error(error_number::Database, source, "The command text holds no statement");
  if (!Only_Filler(db, tail, sql.data() + sql.size(), source)) {
    // A constructor that throws gets no destructor call, so the compiled statement is finalized by
    // hand.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    Raise_Storage_Error(error_number::Database, source,
                        "The command text holds more than one statement");
  }
}

Sql_Statement::~Sql_Statement() { sqlite3_finalize(stmt_); }

bool Sql_Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Raise_Engine_Error(db_, source_);
}

void Sql_Statement::Run() {
  while (Step()) {
  }
}

// sqlite3_exec can run several statements from one text; the constructor's limit does not apply.
void Execute_Fixed(sqlite3* db, const char* sql, const char* source) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Raise_Engine_Error(db, source);
}

std::string Quote_Identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace morvek::detail
