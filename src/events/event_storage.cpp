// Geocoded_Event storage in GEOCODED_EVENTS through the stored-record skeleton: load by
// identifier, query or recordset, save (the reading first, both in one transaction) and
// delete.

#include <string>

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "storage/joined_rows.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

const detail::Record_Table& Events() {
  static const detail::Record_Table table("GEOCODED_EVENTS", "GEOCODED_EVENT_ID");
  return table;
}

}  // namespace

bool Geocoded_Event::Load_by_Id(std::int32_t id) {
  return detail::Load_Record_By_Id(Events(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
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
  id_ = detail::Field_Value(recordset, "GEOCODED_EVENT_ID").To_Long();
  name_ = detail::Field_Value(recordset, "NAME").To_String();
  observer_ = detail::Field_Value(recordset, "OBSERVER_MONIKER").To_String();
  event_type_ = detail::Field_Value(recordset, "EVENT_TYPE_ID").To_Integer();
  notes_ = detail::Field_Value(recordset, "Notes").To_String();
  const Variant reading_key = detail::Field_Value(recordset, "GPS_READING_ID");
  const std::int32_t reading_id = reading_key.To_Long();
  // A row of a set's joined query carries the reading's row already; any other row has
  // the reading load its own.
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
  // Both are one joint write: both rows are written or neither, and a failure leaves the
  // reading's Id and changed flag as they were too.
  return detail::Save_Record(
      Events(), {*this, id_, changed_},
      [this](Recordset& rs) {
        rs.Set_Field_Value("Name", Variant(name_));
        rs.Set_Field_Value("Observer_Moniker", Variant(observer_));
        rs.Set_Field_Value("Event_Type_Id", Variant(event_type_));
        rs.Set_Field_Value("GPS_READING_ID", Variant(gps_->Id()));
        rs.Set_Field_Value("Notes", Variant(notes_));
      },
      [this] { gps_->Save(); });
}

bool Geocoded_Event::Delete() {
  // The reading's row is not deleted.
  return detail::Delete_Record(Events(), id_, [this] { Reset(); });
}

}  // namespace morvek
