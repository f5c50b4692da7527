// Event_Type: loading one row of EVENT_TYPES and its by-name members.

#include "morvek/event_type.hpp"

#include <string>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

// Keeps one event type in memory and answers to its members by name. Load_by_Id and Load_from_SQL
// each run their query and pass the recordset to Load_from_Recordset, which resets the fields
// before the column map fills them. No values of an earlier load can therefore survive a later
// one. Invoke and Describe read the same member table, so what is listed and what can be called
// stay in step.
const detail::Class_Registration<Event_Type> registration("Morvek.Event_Type");

}  // namespace

namespace detail {

// An event type is read only: its columns are loaded, never written.
template <>
const Column_Map<Event_Type>& Columns_Of<Event_Type>::Map() {
  using T = Event_Type;
  // Built on the first call and shared by all objects. EVENT_TYPE_ID is named as the key only: no
  // column loads it, so the object does not remember which number it was loaded by.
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

// The -1 and the empty texts are what a caller sees after a load that found no row.
void Event_Type::Reset() noexcept {
  name_.clear();
  category_id_ = -1;
  icon_.clear();
}

// The result does not tell whether a row was found; an empty recordset leaves the fields as Reset
// set them.
bool Event_Type::Load_by_Id(std::int32_t id) {
  return detail::Load_Record_By_Id(Event_Types(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Event_Type::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

// Example: when EVENT_CATEGORY_ID fails to convert, the new name is already in place, the category
// is still -1 and the icon is empty.
void Event_Type::Load_from_Recordset(const Object_Ref& recordset) {
  Reset();
  if (detail::At_End(recordset)) return;
  // Each field is stored as soon as it converts, so a failing column leaves the earlier
  // ones loaded and the later ones at their initial values.
  detail::Columns_Of<Event_Type>::Map().Load(*this, recordset);
}

namespace {

const detail::Member_Table<Event_Type>& Members() {
  using E = Event_Type;
  static const auto table = [] {
    detail::Member_Table<E> t;
    t.Property("Name", &E::Name, "The type's name (\"\" when nothing is loaded)");
    t.Property("Category_Id", &E::Category_Id,
               "EVENT_CATEGORY_ID of the type (-1 when nothing is loaded)");
    t.Property("Icon", &E::Icon, "The type's icon text (\"\" when nothing is loaded)");
    t.Method("Load_by_Id", &E::Load_by_Id, {"Id"},
             "Loads the EVENT_TYPES row with this EVENT_TYPE_ID; True once the query ran");
    t.Method("Load_from_SQL", &E::Load_from_SQL, {"sql"},
             "Loads the first row of a query on EVENT_TYPES");
    t.Method("Load_from_Recordset", &E::Load_from_Recordset, {"rsLoad"},
             "Loads the current row of an open recordset (94 for a Null column, 13)");
    return t;
  }();
  return table;
}

}  // namespace

Variant Event_Type::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Event_Type::Describe() const { return Members().Describe(); }

}  // namespace morvek
