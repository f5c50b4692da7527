/*
 * Compiles one SQL statement, binds Variant values to it, steps through its rows and turns each
 * column back into a Variant; failures leave as Database_Error. A caller binds, steps until Step
 * returns false, reads values while a row is current, and resets before binding again. Step also
 * keeps the column descriptions in line with the compiled statement, since SQLite may recompile it
 * during a step. The call state is shared by reference with whoever made the statement: it decides
 * which source a failed step names, and the first step that succeeds changes it.
 */
#include "storage/sqlite/sqlite_statement.hpp"
#include "storage/sqlite/sqlite_functions.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

// SQLite hands back null where a column has no such name, and a std::string must not be built from
// null.
std::string Text_Or_Empty(const char* text) { return text != nullptr ? text : ""; }

// True when `tail` holds only blanks, comments and semicolons.
bool Only_Filler(sqlite3* db, const char* tail, const char* end, const char* source) {
  // Each pass compiles the next piece of the tail. " ; -- done" compiles to no statement and ends
  // in true; "; SELECT 1" yields a statement, which is finalized at once and never run.
  while (tail < end) {
    if (*tail == '\0') return false;  // text after an embedded NUL would be dropped unseen
    sqlite3_stmt* next = nullptr;
    const char* rest = nullptr;
    if (Sqlite().sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &rest) !=
        SQLITE_OK)
      Raise_Sqlite_Error(db, source);
    if (next != nullptr) {
      Sqlite().sqlite3_finalize(next);
      return false;
    }
    // No progress means nothing is left to compile; without this the loop would not end.
    if (rest == tail) break;
    tail = rest;
  }
  return true;
}

// A computed column such as count(*) has no origin and no declared type, so those texts come out
// empty and the kind is derived from an empty declaration.
Column_Info Describe_Column(sqlite3_stmt* stmt, int i) {
  Column_Info c;
  c.name = Text_Or_Empty(Sqlite().sqlite3_column_name(stmt, i));
  c.origin_schema = Text_Or_Empty(Sqlite().sqlite3_column_database_name(stmt, i));
  c.origin_table = Text_Or_Empty(Sqlite().sqlite3_column_table_name(stmt, i));
  c.origin_column = Text_Or_Empty(Sqlite().sqlite3_column_origin_name(stmt, i));
  const std::string declared = Text_Or_Empty(Sqlite().sqlite3_column_decltype(stmt, i));
  c.kind = Kind_Of_Declared_Type(declared);
  c.values = Values_Of_Declared_Type(declared);
  return c;
}

}  // namespace

void Raise_Sqlite_Error(sqlite3* db, const char* source, std::string_view context) {
  // The text is copied at once because SQLite may overwrite it on the next call for `db`. A null
  // `db` is what an open leaves when it could not even allocate the connection.
  std::string message = db != nullptr ? Sqlite().sqlite3_errmsg(db) : "out of memory";
  if (!context.empty()) {
    message += ": ";
    message += context;
  }
  // SQLite's text of a failed file operation ("disk I/O error") does not say what went
  // wrong; the system's reason ("File too large", "Permission denied") does.
  const int code = db != nullptr ? Sqlite().sqlite3_extended_errcode(db) : SQLITE_NOMEM;
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 10,
  // SQLITE_IOERR. The exception still carries the full 778.
  const int primary = code & 0xFF;
  const int system_error = db != nullptr ? Sqlite().sqlite3_system_errno(db) : 0;
  // Only file failures take the system's reason; with other codes the number may be left from an
  // earlier file error.
  if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL) &&
      system_error != 0)
    message += std::string(" (") + std::strerror(system_error) + ")";
  throw Database_Error(error_number::Database, source, std::move(message), code);
}

void Sqlite_Call_State::Raise(sqlite3* db, const char* source, bool reads_only) const {
  // Compares primary codes, so extended forms of SQLITE_BUSY match too. The flag is left set:
  // until a step succeeds, a repeated failure is still judged as the first since reuse.
  const int primary = Sqlite().sqlite3_extended_errcode(db) & 0xFF;
  if (first_since_reuse && (primary == SQLITE_NOTADB || (reads_only && primary == SQLITE_BUSY)))
    Raise_Sqlite_Error(db, kConnectionSource);
  Raise_Sqlite_Error(db, source);
}

Sqlite_Statement::Sqlite_Statement(sqlite3* db, Sqlite_Call_State& call, std::string_view sql,
                                   const char* source)
    : db_(db), call_(call), source_(source) {
  const char* tail = nullptr;
  if (Sqlite().sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) !=
      SQLITE_OK)
    Raise_Sqlite_Error(db, source);
  // Blank or comment-only text compiles without an error but gives no statement, so SQLite has no
  // message to pass on.
  if (stmt_ == nullptr)
    Raise_Storage_Error(error_number::Database, source, "The command text holds no statement");
  if (!Only_Filler(db, tail, sql.data() + sql.size(), source)) {
    // The destructor does not run when a constructor throws, so the statement is finalized here.
    Sqlite().sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    Raise_Storage_Error(error_number::Database, source,
                        "The command text holds more than one statement");
  }
  Describe_Columns();
}

void Sqlite_Statement::Describe_Columns() {
  Columns_Described();
  // The last argument 0 reads the counter without clearing it, so Step can compare later readings
  // with this one.
  recompiled_ = Sqlite().sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
  const int count = Sqlite().sqlite3_column_count(stmt_);
  columns_.clear();
  columns_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) columns_.push_back(Describe_Column(stmt_, i));
}

Sqlite_Statement::~Sqlite_Statement() { Sqlite().sqlite3_finalize(stmt_); }

// Parameters count from 1. Empty and Null both become NULL, True is stored as -1, and a Date as
// its day number in floating point.
void Sqlite_Statement::Bind(int index, const Variant& value) {
  int rc = SQLITE_OK;
  switch (value.Type()) {
    case Variant_Type::Empty:
    case Variant_Type::Null:
      rc = Sqlite().sqlite3_bind_null(stmt_, index);
      break;
    case Variant_Type::Integer:
    case Variant_Type::Long:
      rc = Sqlite().sqlite3_bind_int64(stmt_, index, value.To_Long());
      break;
    case Variant_Type::Boolean:
      rc = Sqlite().sqlite3_bind_int64(stmt_, index, value.To_Boolean() ? -1 : 0);
      break;
    case Variant_Type::Single:
    case Variant_Type::Double:
    case Variant_Type::Date:
      rc = Sqlite().sqlite3_bind_double(stmt_, index, value.To_Double());
      break;
    case Variant_Type::String: {
      const std::string_view text = value.String_View();
      // SQLITE_TRANSIENT makes SQLite copy the text before returning, as `value` may be gone by
      // the time the statement is stepped.
      rc = Sqlite().sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8);
      break;
    }
    default:
      Raise(error_number::Type_Mismatch);
  }
  // Reached, for example, for an index the statement has no parameter for, or for a bind after a
  // step without a reset.
  if (rc != SQLITE_OK) Raise(error_number::Invalid_Procedure_Call);
}

bool Sqlite_Statement::Step() {
  // Counts a run once, however many rows it gives: three rows take four steps but count as one
  // statement.
  if (!running_) {
    running_ = true;
    Count_Statement();
  }
  const int rc = Sqlite().sqlite3_step(stmt_);
  // A statement kept across calls is recompiled by the step when another connection
  // changed the schema in between.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    call_.Raise(db_, source_, Sqlite().sqlite3_stmt_readonly(stmt_) != 0);
  call_.Succeeded();
  if (Sqlite().sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0) != recompiled_)
    Describe_Columns();
  return rc == SQLITE_ROW;
}

// Resetting alone keeps the bound values, so they are cleared separately. The result of the reset
// is ignored: it only repeats a failure Step has raised.
void Sqlite_Statement::Reset() noexcept {
  running_ = false;
  Sqlite().sqlite3_reset(stmt_);
  Sqlite().sqlite3_clear_bindings(stmt_);
}

// Counts from 0; an index out of range throws std::out_of_range. The reference does not outlive a
// Step that describes the columns again.
const Column_Info& Sqlite_Statement::Column(int index) const {
  return columns_.at(static_cast<std::size_t>(index));
}

// The type stored in the row decides first, then `kind`: text in a Date column stays a String.
Variant Sqlite_Statement::Value(int index, Column_Kind kind) const {
  switch (Sqlite().sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL:
      return Variant::Null();
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = Sqlite().sqlite3_column_int64(stmt_, index);
      if (kind == Column_Kind::Date) return Variant::Date(static_cast<double>(v));
      if (kind == Column_Kind::Boolean) return Variant(v != 0);
      // 2147483647 still fits a 32-bit integer; 2147483648 becomes a Double, which is exact for
      // whole numbers up to 2^53.
      if (v >= std::numeric_limits<std::int32_t>::min() &&
          v <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(v));
      return Variant(static_cast<double>(v));
    }
    case SQLITE_FLOAT: {
      const double v = Sqlite().sqlite3_column_double(stmt_, index);
      if (kind == Column_Kind::Date) return Variant::Date(v);
      if (kind == Column_Kind::Boolean) return Variant(v != 0.0);
      return Variant(v);
    }
    default: {  // TEXT and BLOB: the bytes as they are
      const void* bytes = Sqlite().sqlite3_column_type(stmt_, index) == SQLITE_TEXT
                              ? static_cast<const void*>(Sqlite().sqlite3_column_text(stmt_, index))
                              : Sqlite().sqlite3_column_blob(stmt_, index);
      // The size is asked for after the pointer, since fetching the text may convert it and change
      // its length.
      const int size = Sqlite().sqlite3_column_bytes(stmt_, index);
      // SQLite gives a null pointer for a BLOB of length zero.
      if (bytes == nullptr) return Variant(std::string());
      return Variant(std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)));
    }
  }
}

// SQLite keeps this count per connection, so read it before another write runs on the same one.
std::int64_t Sqlite_Statement::Rows_Changed() const { return Sqlite().sqlite3_changes64(db_); }

}  // namespace morvek::detail
