// Recordset: registration and the by-name members a host uses.

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/recordset.hpp"
#include "storage/recordset_fields.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Recordset> registration("Morvek.Recordset");

// A missing argument becomes -1. Of the three values read this way, only the lock type has an
// effect, since Open ignores the cursor type and options.
std::int32_t Optional_Long(Args& a, std::size_t i) {
  return detail::Arg_Missing(a, i) ? -1 : a[i].To_Long();
}

// Gives Fields and Field objects a share in the recordset's ownership, so it lives as long as they
// do. The recordset must itself be held by a shared_ptr, as Create returns it; otherwise
// shared_from_this throws.
std::shared_ptr<Recordset> Shared(Recordset& rs) {
  return std::static_pointer_cast<Recordset>(rs.shared_from_this());
}

// Open's connection argument: a Connection object, a connection string (the recordset
// then opens a connection of its own), or missing for the ActiveConnection.
Object_Ref Connection_Argument(Args& a) {
  if (detail::Arg_Missing(a, 1)) return Object_Ref();
  const Variant& v = a[1];
  if (v.Type() == Variant_Type::String) {
    // Nobody else holds this connection; it lives on because Open stores it as the recordset's
    // ActiveConnection.
    auto connection = Connection::Create();
    connection->Open(v.To_String());
    return Object_Ref(connection);
  }
  return v.To_Object();
}

}  // namespace

// The member table is built on the first call and shared by every recordset; the handlers capture
// nothing and get the instance as an argument.
Variant Recordset::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    detail::Member_Table<Recordset> t;
    t.Method("Open", 5, [](Recordset& rs, Args& a) {
      detail::Require_Args(a, 1);
      rs.Open(a[0].To_String(), Connection_Argument(a), Optional_Long(a, 2), Optional_Long(a, 3),
              Optional_Long(a, 4));
      return Variant();
    });
    t.Method("Close", 0, [](Recordset& rs, Args&) {
      // By name, closing a closed recordset raises Object_Closed, unlike the C++ Close, which
      // accepts it silently.
      rs.Require_Open();
      rs.Close();
      return Variant();
    });
    t.Get("State", 0,
          [](Recordset& rs, Args&) { return Variant(std::int32_t{rs.Is_Open() ? 1 : 0}); });
    t.Get("EOF", 0, [](Recordset& rs, Args&) { return Variant(rs.At_EOF()); });
    t.Get("BOF", 0, [](Recordset& rs, Args&) { return Variant(rs.At_BOF()); });
    t.Method("MoveNext", 0, [](Recordset& rs, Args&) {
      rs.MoveNext();
      return Variant();
    });
    t.Method("MoveFirst", 0, [](Recordset& rs, Args&) {
      rs.MoveFirst();
      return Variant();
    });
    t.Method("AddNew", 2, [](Recordset& rs, Args& a) {
      // A first argument is refused, not ignored, so a host that passes field names here gets an
      // error and not an empty new row.
      if (!detail::Arg_Missing(a, 0)) Raise(error_number::Invalid_Procedure_Call);
      rs.AddNew();
      return Variant();
    });
    t.Method("Update", 2, [](Recordset& rs, Args& a) {
      if (!detail::Arg_Missing(a, 0)) Raise(error_number::Invalid_Procedure_Call);
      rs.Update();
      return Variant();
    });
    t.Method("CancelUpdate", 0, [](Recordset& rs, Args&) {
      rs.CancelUpdate();
      return Variant();
    });
    t.Get("LockType", 0, [](Recordset& rs, Args&) { return Variant(rs.LockType()); });
    t.Put("LockType", 1, [](Recordset& rs, Args& a) {
      rs.Set_LockType(detail::Put_Value(a).To_Long());
      return Variant();
    });
    t.Get("ActiveConnection", 0,
          [](Recordset& rs, Args&) { return Variant(rs.ActiveConnection()); });
    t.Put_Ref("ActiveConnection", 1, [](Recordset& rs, Args& a) {
      const Variant& v = detail::Put_Value(a);
      rs.Set_ActiveConnection(v.Is_Empty() || v.Is_Null() ? Object_Ref() : v.To_Object());
      return Variant();
    });
    t.Get("RecordCount", 0, [](Recordset& rs, Args&) { return Variant(rs.Record_Count()); });
    t.Get("Fields", 1, [](Recordset& rs, Args& a) {
      // With an index, Fields returns the Field itself, and Field_Of makes the open check through
      // Column_Name. The bare collection touches no column, so it needs the explicit check below.
      if (!detail::Arg_Missing(a, 0)) return Variant(detail::Field_Of(Shared(rs), a[0]));
      rs.Require_Open();
      return Variant(Object_Ref(std::make_shared<detail::Recordset_Fields>(Shared(rs))));
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
