#pragma once
// The record-access layer on SQLite or PostgreSQL: morvek::Connection ("Morvek.Connection") and
// morvek::Recordset ("Morvek.Recordset"), with the members the persistent classes use,
// public so that a host can hand an open recordset to Load_from_Recordset.
//
// A recordset opened over a query holds a static snapshot of its rows, read in full when
// it opens (no database lock is held afterwards). Fields are read and written by column
// name without regard to letter case, as variants of the column's kind:
//   INTEGER -> Long (Double beyond the 32-bit range), REAL -> Double, TEXT and BLOB ->
//   String, NULL -> Null; a column declared DATETIME, DATE, TIMESTAMP or TIME -> Date;
//   a column declared BOOLEAN, BOOL or BIT -> Boolean (any non-zero number is true).
// Values written: Date as a REAL day serial (days since 1899-12-30), Boolean as -1/0,
// Single/Double as REAL, Integer/Long as INTEGER, Empty/Null as NULL. A value written to a
// date column is converted with To_Date, to a Boolean column with To_Boolean, and text
// written to a numeric column must be a number (Type mismatch otherwise).
//
// On PostgreSQL the same, by the column's declared type: smallint, integer, bigint ->
// Long (Double beyond 32 bits); real, double precision, numeric -> Double; text, varchar,
// citext and other types -> String (their text form); bytea -> String (the bytes);
// boolean -> Boolean; date, time, timestamp, timestamptz and the schema's DAY_SERIAL
// (day serials as double precision) -> Date, a timestamptz in UTC. Dates written to a
// date or time column are UTC timestamps; Booleans are true/false in a boolean column and
// -1/0 elsewhere. Unquoted names fold to lower case there, so "SELECT *" names its fields
// in lower case; they are found in any case all the same. Statements run as prepared
// statements on the server: ?1, ?2 ... are its parameters, and a LIKE pattern given as a
// parameter has no escape character, as in SQLite.
//
// AddNew, Value assignments and Update make one INSERT (or an UPDATE of the current row,
// found by the table's primary key) of the assigned columns with bound parameters, in one
// BEGIN IMMEDIATE transaction unless the caller already opened one (on PostgreSQL a
// transaction whose writes wait only for the rows they change; an INSERT there returns
// the key the database assigned). After Update the current row is read again, so it
// carries the identifier the database assigned.
//
// Errors (all morvek::Database_Error, a morvek::Error; the password of a connection string
// never appears in a text):
//   error_number::Database (0x80004005)   any SQLite failure; Description is SQLite's own
//                                         message, Engine_Code() its extended result code.
//                                         Any PostgreSQL failure: the server's message (or
//                                         libpq's) and "(SQLSTATE xxxxx)", Engine_State()
//                                         the SQLSTATE. Also a connection string naming no
//                                         usable file, an unknown key of a PostgreSQL
//                                         string or an unsupported provider.
//   database_error::No_Current_Record     reading or writing a field with no current row
//     (3021)                              (at the end, or the row no longer exists), and
//                                         MoveNext at the end.
//   database_error::Not_Updatable (3251)  writing through a read-only recordset, or one
//                                         whose query does not read one table (with its
//                                         primary key, for changes to existing rows).
//   database_error::Column_Not_Found      a column name the recordset does not have; the
//     (3265)                              text names the column.
//   database_error::Object_Closed (3704)  using a closed recordset or connection.
//   database_error::Object_Open (3705)    opening a recordset or connection already open.
// Sources: "Morvek.Connection" and "Morvek.Recordset".
//
// By-name members: Connection: Open(connection_string, user, password, options), Close,
// State, ConnectionString. Recordset: Open(source, connection, cursor_type, lock_type,
// options), Close, State, EOF, BOF, MoveNext, MoveFirst, AddNew, Update, CancelUpdate,
// LockType (get/put), ActiveConnection (get/put_ref; Nothing detaches), RecordCount,
// Fields (an object with Count and Item(name or 0-based position) giving a Field with
// Name and Value get/put; Fields(name) is Fields.Item(name)).
//
// Threads: a connection and its recordsets belong to the thread that created them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "morvek/export.hpp"

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {
namespace detail {
class Engine_Connection;
struct Connection_Access;
struct Recordset_State;
}  // namespace detail
template <class T>
class Member_Table;

// Error numbers of the record-access layer besides error_number::Database (see above).
namespace database_error {
inline constexpr std::int32_t No_Current_Record = 3021;
inline constexpr std::int32_t Not_Updatable = 3251;
inline constexpr std::int32_t Column_Not_Found = 3265;
inline constexpr std::int32_t Object_Closed = 3704;
inline constexpr std::int32_t Object_Open = 3705;
}  // namespace database_error

// An error of the record-access layer. Engine_Code() is the database engine's own code,
// SQLite's extended result code (0 when the failure did not come from SQLite).
// Engine_State() is the five-character SQLSTATE of a PostgreSQL failure ("23505", "42P01";
// "08001" when no connection could be made, "08006" when it was lost, "08007" when it was
// lost during a commit, whose outcome is then unknown); empty for SQLite and for
// failures of the layer itself.
class MORVEK_EXPORT Database_Error : public Error {
 public:
  Database_Error(std::int32_t number, std::string source, std::string description,
                 int engine_code = 0, std::string engine_state = {})
      : Error(number, std::move(source), std::move(description)),
        engine_code_(engine_code),
        engine_state_(std::move(engine_state)) {}
  int Engine_Code() const noexcept { return engine_code_; }
  const std::string& Engine_State() const noexcept { return engine_state_; }

 private:
  int engine_code_;
  std::string engine_state_;
};

// Cursor and lock constants of the record-access layer.
enum Cursor_Type : std::int32_t { Cursor_Unspecified = -1, Cursor_Static = 3 };
enum Lock_Type : std::int32_t {
  Lock_Unspecified = -1,
  Lock_ReadOnly = 1,
  Lock_Pessimistic = 2,
  Lock_Optimistic = 3
};
enum Command_Option : std::int32_t { Option_Unspecified = -1, Option_Text = 1 };

class MORVEK_EXPORT Connection : public Object {
 public:
  Connection();
  ~Connection() override;
  static std::shared_ptr<Connection> Create();

  // Opens the existing database file the connection string names ("Data Source=FILE";
  // Provider optional: absent, "Microsoft.Jet.OLEDB.4.0" or one naming SQLite). Never
  // creates a file. Sets synchronous=FULL (a committed write is on disk) and waits up to
  // 10 seconds for a lock another connection holds (concurrent writers wait instead of
  // failing). Errors name the provider or the file, never the password.
  // With a Provider naming PostgreSQL ("Provider=PostgreSQL;Host=db;Port=5432;
  // Database=field;User ID=app;Password=..."; libpq keywords such as sslmode or
  // connect_timeout pass through) it connects to that server: a commit that returns is
  // on the server's disk, and a row another connection holds is waited for up to 10
  // seconds. A connection the server closed while it was not in use (a restart) is
  // opened again before the next statement; one lost during a transaction fails it.
  void Open(const std::string& connection_string);
  void Close() noexcept;
  bool Is_Open() const noexcept { return engine_ != nullptr; }

  // The text Open uses when the by-name Open is called without one.
  const std::string& Connection_String() const noexcept { return connection_string_; }
  void Set_Connection_String(std::string text) { connection_string_ = std::move(text); }

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  friend struct detail::Connection_Access;
  std::unique_ptr<detail::Engine_Connection> engine_;
  std::string connection_string_;
};

class MORVEK_EXPORT Recordset : public Object {
 public:
  Recordset();
  ~Recordset() override;
  static std::shared_ptr<Recordset> Create();

  // Runs `source` on the open connection. A query fills the snapshot and opens the
  // recordset; any other statement runs and leaves the recordset closed, as it returns
  // no rows. `parameters` are bound to ?1, ?2, ... in order. Only one statement may be
  // given. A lock type other than -1 replaces LockType; the cursor is always static.
  void Open(const std::string& source, const Object_Ref& connection,
            std::int32_t cursor_type = Cursor_Unspecified,
            std::int32_t lock_type = Lock_Unspecified, std::int32_t options = Option_Unspecified,
            const Args& parameters = {});
  // Discards the snapshot and any pending change; keeps nothing open.
  void Close() noexcept;
  bool Is_Open() const noexcept { return open_; }

  bool At_EOF() const;  // True when there is no current row (by-name "EOF")
  bool At_BOF() const;  // True when the snapshot has no rows (by-name "BOF")
  // Moving with a pending change writes it first (Update), as the cursor model does.
  void MoveNext();
  void MoveFirst();
  // Starts a new row (all Null) and makes it current; Update inserts it.
  void AddNew();
  // Writes the pending row (a no-op when nothing is pending). On failure nothing is
  // written and the change stays pending.
  void Update();
  void CancelUpdate() noexcept;
  std::int32_t LockType() const noexcept { return lock_type_; }
  void Set_LockType(std::int32_t lock_type) noexcept { lock_type_ = lock_type; }
  void Set_ActiveConnection(const Object_Ref& connection);  // Nothing detaches
  Object_Ref ActiveConnection() const;
  std::int32_t Record_Count() const;

  // Columns of the result, positions from 0.
  std::int32_t Column_Count() const;
  const std::string& Column_Name(std::int32_t position) const;  // Column_Not_Found outside
  std::int32_t Column_Position(std::string_view column) const;  // Column_Not_Found if none

  // The current row's value of `column` (letter case ignored). No current row or an
  // unknown column raises the errors above.
  Variant Field_Value(std::string_view column) const;
  void Set_Field_Value(std::string_view column, Variant value);
  Variant Field_Value_At(std::int32_t position) const;
  void Set_Field_Value_At(std::int32_t position, Variant value);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  static const Member_Table<Recordset>& Members();
  void Require_Open() const;
  std::unique_ptr<detail::Recordset_State> impl_;
  bool open_ = false;
  std::int32_t lock_type_ = Lock_ReadOnly;
};

}  // namespace morvek
