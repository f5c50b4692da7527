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
//   its connection; a connection keeps statements across calls (Prepare_Cached: Reset
//   makes one ready to run again), and the record-access layer keeps connections open
//   across calls (connection_cache.hpp), asking Ready_For_Reuse before each reuse.
// - Whoever destroys a connection calls Drop_Cached_Statements first (morvek::Connection
//   does), so that no cached statement outlives the engine's own handle.
// - A kept statement may meet a schema that another connection changed since it was
//   prepared: Column_Count and Column describe the result as of the latest Step (SQLite
//   compiles the statement again there; PostgreSQL prepares it again when the server says
//   its result changed shape), and callers read them after the first Step.
// - Every statement an engine sends to its database (a query, a write, a transaction
//   command, a look-up of its own in the catalog, a setting) is counted with
//   Count_Statement, so that tests and benchmarks can see what an operation costs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/recordset.hpp"
#include "morvek/variant.hpp"
#include "storage/column_values.hpp"
#include "storage/statement_cache.hpp"

namespace morvek::detail {

// One result column of a prepared statement: its name, the table column it reads (empty
// for an expression) and how its values are read and written.
struct Column_Info {
  std::string name;           // result column name, as the query names it
  std::string origin_schema;  // "main", ...; empty for an expression column
  std::string origin_table;   // table the column comes from; empty for an expression
  std::string origin_column;  // that table's column name
  Column_Kind kind = Column_Kind::Plain;
  Column_Values values = Column_Values::Any;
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

  // The result columns, known from Prepare on (none for a statement returning no rows),
  // described again by a Step that recompiled the statement.
  virtual int Column_Count() const = 0;
  virtual const Column_Info& Column(int index) const = 0;
  // Column `index` of the current row, read as `kind` (usually Column(index).kind; a row
  // read back through another statement passes the kind of the column it stands for).
  virtual Variant Value(int index, Column_Kind kind) const = 0;
  // Rows the statement's last completed INSERT, UPDATE or DELETE changed.
  virtual std::int64_t Rows_Changed() const = 0;

  // Asks that the next run, inside a transaction that began after this statement was
  // prepared, fail (if it fails because its table changed) without spoiling that
  // transaction, so that the caller can do its work another way. SQLite needs nothing
  // for it; PostgreSQL runs it inside a savepoint.
  virtual void Protect_Next_Run() {}

  // The position of the first result column from `first` on named `name` (letter case
  // ignored), or -1. The answer is remembered by the address of `name`, which must stay
  // the same text for the statement's life (the library asks with its literals), until
  // the columns are described anew.
  int Column_Position(std::string_view name, int first = 0) const;

 protected:
  // Engines call it whenever they describe the result columns anew.
  void Columns_Described() noexcept {
    positions_.clear();
    next_position_ = 0;
  }

 private:
  struct Known_Position {
    const char* name;
    std::size_t size;
    int first;
    int position;
  };
  mutable std::vector<Known_Position> positions_;
  mutable std::size_t next_position_ = 0;
};

// Statements the calling thread has sent to any database so far (see the conventions).
std::uint64_t Statements_Sent() noexcept;
// Counts one statement sent by the calling thread; engines call it.
void Count_Statement() noexcept;

class Engine_Connection {
 public:
  Engine_Connection();
  virtual ~Engine_Connection();
  Engine_Connection(const Engine_Connection&) = delete;
  Engine_Connection& operator=(const Engine_Connection&) = delete;

  // Compiles the one statement of `sql`; text holding a second statement is refused, so
  // text meant as one query cannot run more.
  virtual std::unique_ptr<Engine_Statement> Prepare(std::string_view sql, const char* source) = 0;
  // The same, from this connection's statement cache: a statement of the same text
  // prepared by an earlier call, reset, or a new one. It goes back, reset, when the loan
  // ends (statement_cache.hpp). Prepare's errors, on a text not yet cached.
  Lent_Statement Prepare_Cached(std::string_view sql, const char* source);
  // Finalizes the cached statements; none may be on loan then.
  void Drop_Cached_Statements() noexcept;

  // Asked before a connection kept open since an earlier call serves another one, in
  // place of opening a new connection with the same connection string. False when a new
  // open would reach another database or open it otherwise (another file at the path,
  // other rights on it): the caller then drops this connection and opens a new one.
  // Raises what a new open would raise at this point (a file no longer a database, a
  // lock that keeps the schema from being read), with the same text. The default keeps
  // the connection.
  virtual bool Ready_For_Reuse(const char* source);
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
  // Inserts return the keys they assign with "INSERT ... RETURNING <key columns>" on
  // every engine. For a table without a declared key, Last_Insert_Condition is a
  // condition (" WHERE ...") that finds the row the last INSERT on this connection
  // added, or "" when the engine has no way to find it.
  virtual std::string Last_Insert_Condition() const = 0;
  // True when an INSERT into `table` gets its key column `key` assigned as the engine's
  // own row id, which Last_Row_Id then gives without a statement; the insert then needs
  // no RETURNING. SQLite: an INTEGER PRIMARY KEY declared AUTOINCREMENT (which is always
  // the rowid). The default: false.
  virtual bool Inserts_Assign_Row_Id(const std::string& table, const std::string& key);
  // The row id the last INSERT of this connection assigned (see Inserts_Assign_Row_Id).
  virtual std::int64_t Last_Row_Id() const;

  // True when `error`, raised by a statement of this connection, says that the tables
  // are not what the statement names or was prepared for: a table or column that is not
  // there, a result whose shape changed since it was prepared. A statement kept from an
  // earlier call meets it when another connection changed the schema in between; the
  // caller may then do the work another way (and must, inside a transaction it owns,
  // roll that transaction back first).
  virtual bool Is_Schema_Mismatch(const Database_Error& error) const = 0;

  // A number that changes whenever the tables may have changed since it was last asked,
  // learnt without a statement. Inside a write transaction it tells what the transaction
  // sees; callers that remember what a table holds ask again when it moved. SQLite: the
  // file's data version (any commit of any connection moves it); PostgreSQL: the times
  // the server said a prepared statement's table changed under it.
  virtual std::uint64_t Tables_Generation() = 0;

  // What a caller learnt of a table's columns on this connection (whether it has the
  // columns of a later schema), with the Tables_Generation it was learnt at; nullptr
  // when nothing is known.
  struct Table_Fit {
    std::uint64_t generation = 0;
    bool lacks_optional = false;
  };
  Table_Fit* Known_Fit(const void* table) noexcept;
  void Note_Fit(const void* table, Table_Fit fit);

 private:
  std::unique_ptr<Statement_Cache> statements_;
  std::vector<std::pair<const void*, Table_Fit>> fits_;
};

// Opens the database `connection_string` names with the engine its Provider chooses.
// Errors: error_number::Database for a malformed string, an unsupported provider, a
// string naming no database, or a database the engine cannot open; the texts name the
// provider and the database only as Printable_Setting shows them (connection_string.hpp).
std::unique_ptr<Engine_Connection> Open_Engine(const std::string& connection_string,
                                               const char* source);

}  // namespace morvek::detail
