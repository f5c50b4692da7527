// Recordset: registration and the by-name members a host uses.

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "morvek/recordset.hpp"
#include "storage/recordset_fields.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Recordset> registration("Morvek.Recordset");

// The recordset must be held by a shared_ptr, as Create makes it; for one on the stack
// shared_from_this throws std::bad_weak_ptr.
std::shared_ptr<Recordset> Shared(Recordset& rs) {
  return std::static_pointer_cast<Recordset>(rs.shared_from_this());
}

// Open's connection argument: a Connection object, a connection string (the recordset
// then opens a connection of its own), or missing for the ActiveConnection.
struct Connection_Value {
  // A type of its own, so that the string handling of the conversion below applies to this
  // argument alone.
  Object_Ref connection;
};

}  // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses its template, and ahead of Members(), whose Open entry uses it.
template <>
struct Value_Conversion<Connection_Value> {
  static constexpr const char* type = "Variant";
  static Connection_Value From(const Variant& v) {
    if (v.Type() == Variant_Type::String) {
      // The string is opened while the arguments are converted, so a failing connection ends the
      // call before Recordset::Open runs. The returned reference owns the new connection until
      // Open stores it in the recordset, which then keeps it alive.
      auto connection = Connection::Create();
      connection->Open(v.To_String());
      return {Object_Ref(connection)};
    }
    return {v.To_Object()};
  }
};

const Member_Table<Recordset>& Recordset::Members() {
  using R = Recordset;
  using detail::Optional;
  // Built once, on the first call, and shared by all recordsets; the entries therefore take the
  // recordset as an argument.
  static const auto table = [] {
    Member_Table<R> t;
    // Passes no bound parameters, so values must be part of Source. CursorType and Options are
    // accepted, but Recordset::Open ignores them.
    t.Method(
        "Open",
        [](R& rs, const std::string& source, Connection_Value connection, std::int32_t cursor,
           std::int32_t lock,
           std::int32_t options) { rs.Open(source, connection.connection, cursor, lock, options); },
        {"Source", Optional("ActiveConnection"), Optional("CursorType", Cursor_Unspecified),
         Optional("LockType", Lock_Unspecified), Optional("Options", Option_Unspecified)},
        "Runs Source on a Connection or a connection string (default: ActiveConnection): a "
        "query opens a static snapshot, another statement just runs");
    t.Method(
        "Close",
        [](R& rs) {
          // Recordset::Close accepts a closed recordset, so the check that raises 3704 is made
          // here.
          rs.Require_Open();
          rs.Close();
        },
        "Discards the snapshot and any pending change (3704 when closed)");
    t.Property(
        "State", [](const R& rs) { return std::int32_t{rs.Is_Open() ? 1 : 0}; },
        "0 closed, 1 open");
    t.Property("EOF", &R::At_EOF, "True when there is no current row (3704 when closed)");
    t.Property("BOF", &R::At_BOF, "True when the snapshot has no rows (3704 when closed)");
    t.Method("MoveNext", &R::MoveNext,
             "Makes the next row current, writing a pending change first (3021 at the end)");
    t.Method("MoveFirst", &R::MoveFirst, "Makes the first row current");
    t.Method(
        "AddNew",
        [](R& rs, const Variant& fields, const Variant&) {
          // A field list is refused before AddNew runs, which would first write a pending change.
          if (!fields.Is_Missing()) Raise(error_number::Invalid_Procedure_Call);
          rs.AddNew();
        },
        {Optional("FieldList"), Optional("Values")},
        "Starts a new row, all Null, that Update inserts (FieldList and Values are not "
        "taken: 5)");
    t.Method(
        "Update",
        [](R& rs, const Variant& fields, const Variant&) {
          if (!fields.Is_Missing()) Raise(error_number::Invalid_Procedure_Call);
          rs.Update();
        },
        {Optional("Fields"), Optional("Values")},
        "Writes the pending row of one table in one transaction (3251 when it cannot)");
    t.Method("CancelUpdate", &R::CancelUpdate, "Drops the pending change");
    t.Property("LockType", &R::LockType, &R::Set_LockType,
               "The lock type: 1 read only, 2 pessimistic, 3 optimistic");
    t.Object_Property(
        "ActiveConnection", &R::ActiveConnection,
        [](R& rs, const Variant& v) {
          // Empty and Null become a null reference, so they detach as Nothing does.
          rs.Set_ActiveConnection(v.Is_Empty() || v.Is_Null() ? Object_Ref() : v.To_Object());
        },
        "The Connection the recordset runs on; Nothing detaches it");
    t.Property("RecordCount", &R::Record_Count, "The number of rows of the snapshot");
    t.Property(
        "Fields",
        [](R& rs, const Variant& index) {
          // Fields("NAME") is short for Fields.Item("NAME") and gives the Field directly. Field_Of
          // notices a closed recordset through its own lookups; creating the collection calls no
          // such method, so that path makes the check itself.
          if (!index.Is_Missing()) return detail::Field_Of(Shared(rs), index);
          rs.Require_Open();
          return Object_Ref(std::make_shared<detail::Recordset_Fields>(Shared(rs)));
        },
        {Optional("Index")},
        "The columns of the current row: Fields.Item(name or position).Value (3265 for an "
        "unknown column)");
    return t;
  }();
  return table;
}

Variant Recordset::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Recordset::Describe() const { return Members().Describe(); }

}  // namespace morvek
