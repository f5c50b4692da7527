// Geocoded_Event storage in GEOCODED_EVENTS through the stored-record skeleton: load by
// identifier (with its reading, in one query), query or recordset, save (the reading
// first, both in one transaction) and delete. The event's columns are declared once,
// below; loads, saves and the XML reader read them.

#include <string>

#include "events/event_queries.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "storage/call_connection.hpp"
#include "storage/joined_rows.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace detail {

template <>
const Column_Map<Geocoded_Event>& Columns_Of<Geocoded_Event>::Map() {
  using E = Geocoded_Event;
  // Loads read the columns in this order; a save assigns them in write_at order under
  // their write_as names, and the XML reader takes its children in xml_at order.
  static const Column_Map<E> map(
      "GEOCODED_EVENTS", "GEOCODED_EVENT_ID",
      {
          {.name = "GEOCODED_EVENT_ID",
           .kind = Field_Kind::Long,
           .get = nullptr,
           .load = [](E& e, const Variant& v) { e.id_ = v.To_Long(); }},
          {.name = "NAME",
           .kind = Field_Kind::Text,
           .get = [](const E& e) { return Variant(e.name_); },
           .load = [](E& e, const Variant& v) { e.name_ = v.To_String(); },
           .write_as = "Name",
           .write_at = 0,
           .xml = "NAME",
           .xml_at = 0,
           .put = [](E& e, const Variant& v) { e.Set_Name(v.To_String()); }},
          {.name = "OBSERVER_MONIKER",
           .kind = Field_Kind::Text,
           .get = [](const E& e) { return Variant(e.observer_); },
           .load = [](E& e, const Variant& v) { e.observer_ = v.To_String(); },
           .write_as = "Observer_Moniker",
           .write_at = 1,
           .xml = "OBSERVER",
           .xml_at = 2,
           .put = [](E& e, const Variant& v) { e.Set_Observer(v.To_String()); }},
          {.name = "EVENT_TYPE_ID",
           .kind = Field_Kind::Integer,
           .get = [](const E& e) { return Variant(e.event_type_); },
           .load = [](E& e, const Variant& v) { e.event_type_ = v.To_Integer(); },
           .write_as = "Event_Type_Id",
           .write_at = 2,
           .xml = "EVENT_TYPE",
           .xml_at = 1,
           .put = [](E& e, const Variant& v) { e.Set_Event_Type(v.To_Integer()); }},
          {.name = "Notes",
           .kind = Field_Kind::Text,
           .get = [](const E& e) { return Variant(e.notes_); },
           .load = [](E& e, const Variant& v) { e.notes_ = v.To_String(); },
           .write_at = 4,
           .xml = "NOTES",
           .xml_at = 3,
           .put = [](E& e, const Variant& v) { e.Set_Notes(v.To_String()); }},
          // The reading's identifier: saved from the held reading, loaded by the event
          // itself (it loads the reading by it).
          {.name = "GPS_READING_ID",
           .kind = Field_Kind::Long,
           .get = [](const E& e) { return Variant(e.gps_->Id()); },
           .load = nullptr,
           .write_at = 3},
      });
  return map;
}

template <>
Row_Save Columns_Of<Geocoded_Event>::Row_Of(Geocoded_Event& e) {
  return Row_To_Save(e, e.id_, e.changed_);
}

}  // namespace detail

namespace {

const detail::Column_Map<Geocoded_Event>& Columns() {
  return detail::Columns_Of<Geocoded_Event>::Map();
}

}  // namespace

bool Geocoded_Event::Load_by_Id(std::int32_t id) {
  const auto load = [this](const Object_Ref& rs) { Load_from_Recordset(rs); };
  {
    // The event and its reading in one query where that gives what the two queries give.
    detail::Call_Connection call;
    const Variant key[] = {Variant(id)};
    if (detail::Load_Joined_Row(call.Engine(), detail::kEventByIdJoined, key, "GPS_READING_ID",
                                load))
      return true;
  }
  return detail::Load_Record_By_Id(Columns().Table(), id, load);
}

void Geocoded_Event::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geocoded_Event::Load_from_Recordset(const Object_Ref& recordset) {
  // The reset gives the event a new reading: a reading someone else still holds from
  // before is left as it was.
  Reset();
  if (detail::At_End(recordset)) return;
  // Fields are stored one by one as they convert, so a failing column leaves the earlier
  // ones loaded, the later ones initial and the reading unloaded.
  Columns().Load(*this, recordset);
  const Variant reading_key = detail::Field_Value(recordset, "GPS_READING_ID");
  const std::int32_t reading_id = reading_key.To_Long();
  // A row of a joined query carries the reading's row already; any other row has the
  // reading load its own.
  const Object_Ref reading_row = detail::Joined_Row_For(recordset, reading_key);
  if (reading_row) {
    gps_->Load_from_Recordset(reading_row);
  } else {
    gps_->Load_by_Id(reading_id);
  }
  changed_ = false;
}

bool Geocoded_Event::Save() {
  if (!changed_) return false;
  if (!gps_) Raise(error_number::Object_Not_Set);
  // The reading goes first so that its identifier (new or old) is what the row stores.
  // Both are one transaction: both rows are written or neither, and a failure leaves the
  // reading's Id and changed flag as they were too.
  detail::Row_Save rows[] = {detail::Columns_Of<GPS_Reading>::Row_Of(*gps_),
                             detail::Columns_Of<Geocoded_Event>::Row_Of(*this)};
  return detail::Save_Rows(rows);
}

bool Geocoded_Event::Delete() {
  // The reading's row is not deleted.
  return detail::Delete_Record(Columns().Table(), id_, [this] { Reset(); });
}

}  // namespace morvek
