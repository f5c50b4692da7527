#pragma once
// The record-access layer on SQLite: morvek::Connection ("Morvek.Connection") and
// morvek::Recordset ("Morvek.Recordset"), with the members the persistent classes use,
// public so that a host can hand an open recordset to Load_from_Recordset.
//
// A recordset opened over a query holds a static snapshot of its rows. Fields are read
// and written by column name without regard to letter case, as variants of the column's
// kind. AddNew, Value assignments and Update make one INSERT or UPDATE of the assigned
// columns in one transaction; after Update the current row carries the identifier the
// database assigned. Engine failures raise morvek::Error with SQLite's message.
//
// By-name members: Connection: Open(connection_string, user, password, options), Close,
// State. Recordset: Open(source, connection, cursor_type, lock_type, options), Close,
// EOF, BOF, MoveNext, MoveFirst, AddNew, Update, LockType (get/put), ActiveConnection
// (get/put_ref; Nothing detaches), RecordCount, Fields (an object with Count and
// Item(name or 0-based position) giving a Field with Name and Value get/put).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

struct sqlite3;

namespace morvek {

// Cursor and lock constants of the record-access layer.
enum Cursor_Type : std::int32_t { Cursor_Unspecified = -1, Cursor_Static = 3 };
enum Lock_Type : std::int32_t {
  Lock_Unspecified = -1,
  Lock_ReadOnly = 1,
  Lock_Pessimistic = 2,
  Lock_Optimistic = 3
};
enum Command_Option : std::int32_t { Option_Unspecified = -1, Option_Text = 1 };

class Connection : public Object {
 public:
  Connection();
  ~Connection() override;
  static std::shared_ptr<Connection> Create();

  // Opens the database the connection string names (see README: "Data Source=FILE",
  // Provider optional). Errors name the provider or the file, never the password.
  void Open(const std::string& connection_string);
  void Close() noexcept;
  bool Is_Open() const noexcept { return db_ != nullptr; }
  sqlite3* Handle() const noexcept { return db_; }

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  sqlite3* db_ = nullptr;
};

class Recordset : public Object {
 public:
  Recordset();
  ~Recordset() override;
  static std::shared_ptr<Recordset> Create();

  // Runs `source` on the open connection. A query fills the snapshot; any other
  // statement runs and leaves no rows. `parameters` are bound to ?1, ?2, ... in order.
  void Open(const std::string& source, const Object_Ref& connection,
            std::int32_t cursor_type = Cursor_Unspecified,
            std::int32_t lock_type = Lock_Unspecified,
            std::int32_t options = Option_Unspecified, const Args& parameters = {});
  void Close() noexcept;
  bool Is_Open() const noexcept { return open_; }

  bool At_EOF() const;  // True when there is no current row (by-name "EOF")
  void MoveNext();
  void AddNew();
  void Update();
  std::int32_t LockType() const noexcept { return lock_type_; }
  void Set_LockType(std::int32_t lock_type) noexcept { lock_type_ = lock_type; }
  void Set_ActiveConnection(const Object_Ref& connection);  // Nothing detaches
  std::int32_t Record_Count() const;

  // The current row's value of `column` (letter case ignored). No current row or an
  // unknown column raises the engine error.
  Variant Field_Value(std::string_view column) const;
  void Set_Field_Value(std::string_view column, Variant value);

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool open_ = false;
  std::int32_t lock_type_ = Lock_ReadOnly;
};

}  // namespace morvek
