// GPS_Reading storage: one row of GPS_READINGS per stored reading, through the record-
// access patterns and the calling thread's shared connection string.

#include <string>

#include "morvek/gps_reading.hpp"
#include "storage/record_access.hpp"

namespace morvek {

bool GPS_Reading::Load_by_Id(std::int32_t id) {
  Load_from_SQL("SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = " + std::to_string(id));
  // True whenever the query ran; a reading that found no row is left with Id -1.
  return true;
}

void GPS_Reading::Load_from_SQL(const std::string& sql) {
  // Running the caller's query is this member's job; the connection opens before the
  // reading changes, so a failed open leaves it as it was.
  detail::Read_Pattern(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void GPS_Reading::Load_from_Recordset(const Object_Ref& rs) {
  Reset();
  if (detail::At_End(rs)) return;
  // Each field is stored as soon as its column converts, without the setters: a failing
  // column leaves the earlier fields loaded, the later ones initial, the flag clear.
  id_ = detail::Field_Value(rs, "GPS_READING_ID").To_Long();
  gmt_ = detail::Field_Value(rs, "GMT").To_Date();
  latitude_ = detail::Field_Value(rs, "LATITUDE").To_Single();
  longitude_ = detail::Field_Value(rs, "LONGITUDE").To_Single();
  speed_ = detail::Field_Value(rs, "SPEED").To_Single();
  direction_ = detail::Field_Value(rs, "DIRECTION").To_Single();
  locked_ = detail::Field_Value(rs, "LOCKED").To_Boolean();
  changed_ = false;
}

bool GPS_Reading::Save() {
  if (!changed_) return false;
  const bool is_new = id_ == -1;
  std::int32_t assigned_id = id_;
  detail::Write_Pattern(
      "select * from GPS_READINGS WHERE GPS_READING_ID = " + std::to_string(id_), is_new,
      [this](Recordset& rs) {
        // A stored reading whose row has vanished has no current row: the first
        // assignment fails and nothing is written.
        rs.Set_Field_Value("GMT", Variant::Date(gmt_));
        rs.Set_Field_Value("Locked", Variant(locked_));
        rs.Set_Field_Value("Latitude", Variant(latitude_));
        rs.Set_Field_Value("Longitude", Variant(longitude_));
        rs.Set_Field_Value("Speed", Variant(speed_));
        rs.Set_Field_Value("Direction", Variant(direction_));
      },
      [&](Recordset& rs) {
        if (is_new) assigned_id = rs.Field_Value("GPS_READING_ID").To_Long();
      });
  // Only a committed write changes the reading: a failure above keeps its Id and flag,
  // and so does a joint write (an event's save) that fails after this one.
  // (The joint write's owner holds this reading until it ends.)
  detail::On_Rollback([this, old_id = id_] {
    id_ = old_id;
    changed_ = true;
  });
  id_ = assigned_id;
  changed_ = false;
  return true;
}

bool GPS_Reading::Delete() {
  if (id_ == -1) {
    Reset();
    return false;
  }
  // True also when no row had the identifier; rows of other tables are not touched.
  detail::Statement_Pattern("DELETE FROM GPS_READINGS WHERE GPS_READING_ID = " +
                            std::to_string(id_));
  Reset();
  return true;
}

}  // namespace morvek
