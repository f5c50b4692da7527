// The four record-access patterns, each on the thread's connection for the call (given
// back however the call ends), and late-bound row access for any recordset object.

#include "storage/record_access.hpp"

#include <optional>

#include <typeinfo>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "storage/call_connection.hpp"
#include "storage/joined_rows.hpp"

namespace morvek::detail {
namespace {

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

}  // namespace

void Read_Pattern(const std::string& sql, const std::function<void(const Object_Ref&)>& row_reader,
                  const Args& parameters) {
  Call_Connection call;
  Call_Recordset rs;
  rs.recordset->Open(sql, Object_Ref(call.Get()), Cursor_Static, Lock_Optimistic, Option_Text,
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
  // row written, and a failure anywhere leaves the database as it was. Inside a joint
  // write that transaction is the joint write's.
  std::optional<Write_Transaction> transaction;
  if (!call.Joined()) transaction.emplace(call.Engine());
  Call_Recordset rs;
  rs.recordset->Set_LockType(Lock_Pessimistic);
  rs.recordset->Open(select_sql, Object_Ref(call.Get()), Cursor_Unspecified, Lock_Unspecified,
                     Option_Unspecified, parameters);
  if (add_new) rs.recordset->AddNew();
  assign(*rs.recordset);
  rs.recordset->Update();
  if (after_update) after_update(*rs.recordset);
  if (transaction) transaction->Commit();
}

void Statement_Pattern(const std::string& sql, const Args& parameters) {
  Call_Connection call;
  Call_Recordset rs;
  rs.recordset->Open(sql, Object_Ref(call.Get()), Cursor_Static, Lock_Optimistic, Option_Text,
                     parameters);
}

namespace {

// A row of the library's own joined or keyed reads (joined_rows.hpp), the most frequent
// kind of row in a set's load; a typeid check costs less than a cast that fails.
const Row_View* As_Row_View(const Object* object) noexcept {
  return object != nullptr && typeid(*object) == typeid(Row_View)
             ? static_cast<const Row_View*>(object)
             : nullptr;
}

}  // namespace

bool At_End(const Object_Ref& recordset) {
  if (const Row_View* row = As_Row_View(recordset.Get_Object())) return row->At_End();
  if (auto* rs = dynamic_cast<Recordset*>(recordset.Get_Object())) return rs->At_EOF();
  return recordset.Get("EOF").To_Boolean();
}

void Move_Next(const Object_Ref& recordset) {
  if (auto* rs = dynamic_cast<Recordset*>(recordset.Get_Object())) {
    rs->MoveNext();
    return;
  }
  recordset.Call("MoveNext");
}

Variant Field_Value(const Object_Ref& recordset, std::string_view column) {
  if (const Row_View* row = As_Row_View(recordset.Get_Object())) return row->Field(column);
  if (auto* rs = dynamic_cast<Recordset*>(recordset.Get_Object())) return rs->Field_Value(column);
  const Object_Ref field =
      recordset.Get("Fields").To_Object().Call("Item", {Variant(column)}).To_Object();
  return field.Get("Value");
}

bool Has_Column(const Recordset& rs, std::string_view column) {
  for (std::int32_t i = 0, n = rs.Column_Count(); i < n; ++i)
    if (Equal_Ignoring_Case(rs.Column_Name(i), column)) return true;
  return false;
}

bool Has_Field(const Object_Ref& recordset, std::string_view column) {
  if (const Row_View* row = As_Row_View(recordset.Get_Object())) return row->Has_Field(column);
  if (auto* rs = dynamic_cast<Recordset*>(recordset.Get_Object())) return Has_Column(*rs, column);
  try {
    Field_Value(recordset, column);
    return true;
  } catch (const Error& e) {
    if (e.Number() != database_error::Column_Not_Found) throw;
    return false;
  }
}

}  // namespace morvek::detail
