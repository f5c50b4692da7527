#pragma once
// The seam between the record-access layer (Connection, Recordset, the four patterns) and
// a database engine. Everything above it speaks SQL with numbered parameters and variants;
// an engine turns that into its own client calls. SQLite (sqlite_engine.cpp) is the one
// engine today; Open_Engine picks the engine a connection string's Provider names.
//
// Conventions every engine keeps:
// - Statement text holds exactly one statement; parameters are written ?1, ?2, ... and
//   every outside value reaches the engine through Bind, never inside the text. An engine
//   whose client numbers parameters otherwise ($1 ...) translates the markers in Prepare.
// - Result values are variants by the column's declared kind (column_values.hpp):
//   integers as Long (Double beyond 32 bits), reals as Double, text and bytes as String,
//   NULL as Null, date columns as Date, Boolean columns as Boolean.
// - Failures raise morvek::Database_Error (error_number::Database) with the engine's own
//   message and code and the `source` the caller names; no text ever holds a password.
// - A connection and its statements belong to one thread. A statement must not outlive
//   its connection; a connection may keep statements across calls (Reset makes one
//   ready to run again), so a cache of open connections can sit on top of this.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/variant.hpp"
#include "storage/column_values.hpp"

namespace morvek::detail {

// One result column of a prepared statement: its name, the table column it reads (empty
// for an expression) and how its values are read and written.
struct Column_Info {
  std::string name;           // result column name, as the query names it
  std::string origin_schema;  // "main", ...; empty for an expression column
  std::string origin_table;   // table the column comes from; empty for an expression
  std::string origin_column;  // that table's column name
  Column_Kind kind = Column_Kind::Plain;
  Column_Affinity affinity = Column_Affinity::Blob;
};

class Engine_Statement {
 public:
  virtual ~Engine_Statement() = default;

  // Binds `value` to parameter `index` (from 1). Booleans bind as -1/0, dates as day
  // serials, Empty and Null as NULL; objects, arrays and error values raise Type mismatch,
  // an index the statement does not have raises Invalid procedure call.
  virtual void Bind(int index, const Variant& value) = 0;
  // Runs to the next result row: true when one is ready, false when the statement is done.
  virtual bool Step() = 0;
  // Steps until done (for statements that return no rows, or to finish one early).
  void Run() {
    while (Step()) {
    }
  }
  // Back to before the first Step, parameters unbound: ready to run again.
  virtual void Reset() noexcept = 0;

  // The result columns, known from Prepare on (none for a statement returning no rows).
  virtual int Column_Count() const = 0;
  virtual const Column_Info& Column(int index) const = 0;
  // Column `index` of the current row, read as `kind` (usually Column(index).kind; a row
  // read back through another statement passes the kind of the column it stands for).
  virtual Variant Value(int index, Column_Kind kind) const = 0;
  // Rows the statement's last completed INSERT, UPDATE or DELETE changed.
  virtual std::int64_t Rows_Changed() const = 0;
};

class Engine_Connection {
 public:
  virtual ~Engine_Connection() = default;

  // Compiles the one statement of `sql`; text holding a second statement is refused, so
  // text meant as one query cannot run more.
  virtual std::unique_ptr<Engine_Statement> Prepare(std::string_view sql, const char* source) = 0;
  // Runs text of the library's own (never outside text), which may hold several
  // statements: pragmas, the schema script.
  virtual void Execute_Fixed(const char* sql, const char* source) = 0;

  // Transactions. Begin_Write takes the write lock at once, so two writers queue for it
  // instead of deadlocking on an upgrade; waiting is bounded (busy_wait.hpp). Commit
  // makes the writes durable before it returns. Rollback ends an open transaction and
  // does nothing without one.
  virtual void Begin_Write(const char* source) = 0;
  virtual void Commit(const char* source) = 0;
  virtual void Rollback() noexcept = 0;
  virtual bool In_Transaction() const = 0;

  // The primary key columns of `table` in `schema`, in key order; empty when it has none.
  virtual std::vector<std::string> Primary_Key(const std::string& schema, const std::string& table,
                                               const char* source) = 0;
  // Whether every row of an ordinary table has a row id (SQLite's rowid). With row ids,
  // Inserted_Row_Condition is a condition (" WHERE rowid = 42") that finds the row the
  // last INSERT on this connection added; an engine without them returns "" there, and
  // the record-access layer has its inserts return the new key ("INSERT ... RETURNING").
  virtual bool Has_Row_Ids() const = 0;
  virtual std::string Inserted_Row_Condition() const = 0;
};

// Opens the database `connection_string` names with the engine its Provider chooses.
// Errors: error_number::Database for a malformed string, an unsupported provider, a
// string naming no database, or a database the engine cannot open; the texts name the
// provider and the database only as Printable_Setting shows them (connection_string.hpp).
std::unique_ptr<Engine_Connection> Open_Engine(const std::string& connection_string,
                                               const char* source);

}  // namespace morvek::detail
