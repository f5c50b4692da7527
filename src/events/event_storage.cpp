// Geocoded_Event storage in GEOCODED_EVENTS: load by identifier, query or recordset,
// save (the reading first, both in one transaction) and delete.

#include <string>

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "storage/record_access.hpp"

namespace morvek {

bool Geocoded_Event::Load_by_Id(std::int32_t id) {
  Load_from_SQL("SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = " + std::to_string(id));
  return true;
}

void Geocoded_Event::Load_from_SQL(const std::string& sql) {
  detail::Read_Pattern(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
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
  std::int32_t reading_id = detail::Field_Value(recordset, "GPS_READING_ID").To_Long();
  gps_->Load_by_Id(reading_id);
  changed_ = false;
}

bool Geocoded_Event::Save() {
  if (!changed_) return false;
  if (!gps_) Raise(error_number::Object_Not_Set);
  const bool is_new = id_ == -1;
  std::int32_t new_id = id_;
  // The reading goes first so that its identifier (new or old) is what the row stores.
  // Both are one joint write: both rows are written or neither, and a failure leaves the
  // reading's Id and changed flag as they were too.
  detail::Write_Together([&] {
    gps_->Save();
    detail::Write_Pattern(
        "select * from GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = " + std::to_string(id_), is_new,
        [this](Recordset& rs) {
          rs.Set_Field_Value("Name", Variant(name_));
          rs.Set_Field_Value("Observer_Moniker", Variant(observer_));
          rs.Set_Field_Value("Event_Type_Id", Variant(event_type_));
          rs.Set_Field_Value("GPS_READING_ID", Variant(gps_->Id()));
          rs.Set_Field_Value("Notes", Variant(notes_));
        },
        [is_new, &new_id](Recordset& rs) {
          if (is_new) new_id = rs.Field_Value("GEOCODED_EVENT_ID").To_Long();
        });
  });
  // Only a completed write gives the event its identifier and clears the flag.
  id_ = new_id;
  changed_ = false;
  return true;
}

bool Geocoded_Event::Delete() {
  bool deleted = false;
  if (id_ != -1) {
    detail::Statement_Pattern("DELETE FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = " +
                              std::to_string(id_));
    deleted = true;
  }
  Reset();
  return deleted;
}

}  // namespace morvek
