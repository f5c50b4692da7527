// Event_Type: loading one row of EVENT_TYPES and its by-name members.

#include "morvek/event_type.hpp"

#include <string>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Event_Type> registration("Morvek.Event_Type");

}  // namespace

namespace detail {

// An event type is read only: its columns are loaded, never written.
template <>
const Column_Map<Event_Type>& Columns_Of<Event_Type>::Map() {
  using T = Event_Type;
  static const Column_Map<T> map(
      "EVENT_TYPES", "EVENT_TYPE_ID",
      {
          {.name = "NAME",
           .kind = Field_Kind::Text,
           .get = nullptr,
           .load = [](T& t, const Variant& v) { t.name_ = v.To_String(); }},
          {.name = "EVENT_CATEGORY_ID",
           .kind = Field_Kind::Long,
           .get = nullptr,
           .load = [](T& t, const Variant& v) { t.category_id_ = v.To_Long(); }},
          {.name = "ICON",
           .kind = Field_Kind::Text,
           .get = nullptr,
           .load = [](T& t, const Variant& v) { t.icon_ = v.To_String(); }},
      });
  return map;
}

}  // namespace detail

namespace {

const detail::Stored_Table& Event_Types() { return detail::Columns_Of<Event_Type>::Map().Table(); }

}  // namespace

void Event_Type::Reset() noexcept {
  name_.clear();
  category_id_ = -1;
  icon_.clear();
}

bool Event_Type::Load_by_Id(std::int32_t id) {
  return detail::Load_Record_By_Id(Event_Types(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Event_Type::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Event_Type::Load_from_Recordset(const Object_Ref& recordset) {
  Reset();
  if (detail::At_End(recordset)) return;
  // Each field is stored as soon as it converts, so a failing column leaves the earlier
  // ones loaded and the later ones at their initial values.
  detail::Columns_Of<Event_Type>::Map().Load(*this, recordset);
}

Variant Event_Type::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    detail::Member_Table<Event_Type> t;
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
