// Event_Type: loading one row of EVENT_TYPES and its by-name members.

#include "morvek/event_type.hpp"

#include <string>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "storage/record_access.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Event_Type> registration("Morvek.Event_Type");

}  // namespace

// These values also stand for "no row found": an empty name and icon, and category -1.
void Event_Type::Reset() noexcept {
  name_.clear();
  category_id_ = -1;
  icon_.clear();
}

// Runs through Load_from_SQL into Load_from_Recordset, where the fields are set. The result is
// true even for an unknown identifier, so a caller must look at the fields to tell.
bool Event_Type::Load_by_Id(std::int32_t id) {
  Load_from_SQL("SELECT * FROM EVENT_TYPES WHERE EVENT_TYPE_ID = " + std::to_string(id));
  return true;
}

void Event_Type::Load_from_SQL(const std::string& sql) {
  detail::Read_Pattern(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Event_Type::Load_from_Recordset(const Object_Ref& recordset) {
  // Must come before the end test: Count_by_Event_Type reuses one object for many types, and
  // without it an unknown type would show the name of the previous one.
  Reset();
  // Only the current row is read, and the recordset is not moved on; that is left to the caller.
  if (detail::At_End(recordset)) return;
  // Each field is stored as soon as it converts, so a failing column leaves the earlier
  // ones loaded and the later ones at their initial values.
  name_ = detail::Field_Value(recordset, "NAME").To_String();
  category_id_ = detail::Field_Value(recordset, "EVENT_CATEGORY_ID").To_Long();
  icon_ = detail::Field_Value(recordset, "ICON").To_String();
}

Variant Event_Type::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    detail::Member_Table<Event_Type> t;
    // The three properties have no Put entry, so by-name callers change them only by loading.
    t.Get("Name", 0, [](Event_Type& e, Args&) { return Variant(e.Name()); });
    t.Get("Category_Id", 0, [](Event_Type& e, Args&) { return Variant(e.Category_Id()); });
    t.Get("Icon", 0, [](Event_Type& e, Args&) { return Variant(e.Icon()); });
    t.Method("Load_by_Id", 1, [](Event_Type& e, Args& a) {
      detail::Require_Args(a, 1);
      return Variant(e.Load_by_Id(a[0].To_Long()));
    });
    t.Method("Load_from_SQL", 1, [](Event_Type& e, Args& a) {
      detail::Require_Args(a, 1);
      e.Load_from_SQL(a[0].To_String());
      return Variant();
    });
    t.Method("Load_from_Recordset", 1, [](Event_Type& e, Args& a) {
      detail::Require_Args(a, 1);
      e.Load_from_Recordset(detail::Object_Argument(a[0]));
      return Variant();
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
