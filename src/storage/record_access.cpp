// The four record-access patterns, each on a connection of its own that is released
// however the call ends, and late-bound row access for any recordset object.

#include "storage/record_access.hpp"

#include <sqlite3.h>

#include "storage/engine_error.hpp"
#include "storage/shared_connection.hpp"
#include "storage/sql_statement.hpp"

namespace morvek::detail {
namespace {

// A connection opened with the thread's shared connection string for one call.
struct Call_Connection {
  std::shared_ptr<Connection> connection = Connection::Create();
  Call_Connection() { connection->Open(Get_Connection_String()); }
  ~Call_Connection() { connection->Close(); }
  Call_Connection(const Call_Connection&) = delete;
  Call_Connection& operator=(const Call_Connection&) = delete;
};

// A recordset closed and detached however the call ends.
struct Call_Recordset {
  std::shared_ptr<Recordset> recordset = Recordset::Create();
  Call_Recordset() = default;
  ~Call_Recordset() {
    recordset->Close();
    recordset->Set_ActiveConnection(Object_Ref());
  }
  Call_Recordset(const Call_Recordset&) = delete;
  Call_Recordset& operator=(const Call_Recordset&) = delete;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when the call fails before Commit.
class Write_Transaction {
 public:
  explicit Write_Transaction(sqlite3* db) : db_(db) {
    Execute_Fixed(db_, "BEGIN IMMEDIATE", kConnectionSource);
  }
  ~Write_Transaction() {
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Execute_Fixed(db_, "COMMIT", kConnectionSource);
    db_ = nullptr;
  }
  Write_Transaction(const Write_Transaction&) = delete;
  Write_Transaction& operator=(const Write_Transaction&) = delete;

 private:
  sqlite3* db_;
};

}  // namespace

void Read_Pattern(const std::string& sql, const std::function<void(const Object_Ref&)>& row_reader,
                  const Args& parameters) {
  Call_Connection call;
  Call_Recordset rs;
  rs.recordset->Open(sql, Object_Ref(call.connection), Cursor_Static, Lock_Optimistic, Option_Text,
                     parameters);
  // A statement that returns no rows leaves the recordset closed; the reader then sees
  // a closed recordset, as it would on any engine.
  row_reader(Object_Ref(rs.recordset));
}

void Write_Pattern(const std::string& select_sql, bool add_new,
                   const std::function<void(Recordset&)>& assign,
                   const std::function<void(Recordset&)>& after_update, const Args& parameters) {
  Call_Connection call;
  // The select, the write and the read-back form one transaction: the row seen is the
  // row written, and a failure anywhere leaves the database as it was.
  Write_Transaction transaction(call.connection->Handle());
  Call_Recordset rs;
  rs.recordset->Set_LockType(Lock_Pessimistic);
  rs.recordset->Open(select_sql, Object_Ref(call.connection), Cursor_Unspecified, Lock_Unspecified,
                     Option_Unspecified, parameters);
  if (add_new) rs.recordset->AddNew();
  assign(*rs.recordset);
  rs.recordset->Update();
  if (after_update) after_update(*rs.recordset);
  transaction.Commit();
}

void Statement_Pattern(const std::string& sql, const Args& parameters) {
  Call_Connection call;
  Call_Recordset rs;
  rs.recordset->Open(sql, Object_Ref(call.connection), Cursor_Static, Lock_Optimistic, Option_Text,
                     parameters);
}

bool At_End(const Object_Ref& recordset) {
  if (auto rs = recordset.As<Recordset>()) return rs->At_EOF();
  return recordset.Get("EOF").To_Boolean();
}

void Move_Next(const Object_Ref& recordset) {
  if (auto rs = recordset.As<Recordset>()) {
    rs->MoveNext();
    return;
  }
  recordset.Call("MoveNext");
}

Variant Field_Value(const Object_Ref& recordset, std::string_view column) {
  if (auto rs = recordset.As<Recordset>()) return rs->Field_Value(column);
  const Object_Ref field =
      recordset.Get("Fields").To_Object().Call("Item", {Variant(column)}).To_Object();
  return field.Get("Value");
}

}  // namespace morvek::detail
