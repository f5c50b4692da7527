// Geocoded_Point: loading, saving and deleting its row in GEOCODED_POINTS. Each call opens
// and closes its own connection through the record-access patterns. The identifier is
// the only value put into statement text, and it is an integer.

#include <string>

#include "morvek/geocoded_point.hpp"
#include "morvek/recordset.hpp"
#include "storage/record_access.hpp"

namespace morvek {

bool Geocoded_Point::Load_by_Id(std::int32_t id) {
  Load_from_SQL("SELECT * FROM GEOCODED_POINTS WHERE GEOCODED_POINT_ID = " + std::to_string(id));
  return true;
}

void Geocoded_Point::Load_from_SQL(const std::string& sql) {
  // Running the caller's complete query is this member's job.
  detail::Read_Pattern(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geocoded_Point::Load_from_Recordset(const Object_Ref& recordset) {
  Reset();
  if (detail::At_End(recordset)) return;
  // Stored field by field: a column that fails to convert leaves the earlier ones loaded
  // and the later ones reset.
  id_ = detail::Field_Value(recordset, "GEOCODED_POINT_ID").To_Long();
  name_ = detail::Field_Value(recordset, "NAME").To_String();
  latitude_ = detail::Field_Value(recordset, "LATITUDE").To_Single();
  longitude_ = detail::Field_Value(recordset, "LONGITUDE").To_Single();
  changed_ = false;
}

bool Geocoded_Point::Save() {
  if (!changed_) return false;
  const bool is_new = id_ == -1;
  std::int32_t assigned_id = id_;
  detail::Write_Pattern(
      "select * from GEOCODED_POINTS WHERE GEOCODED_POINT_ID = " + std::to_string(id_), is_new,
      [this](Recordset& rs) {
        rs.Set_Field_Value("Name", Variant(name_));
        rs.Set_Field_Value("LATITUDE", Variant(latitude_));
        rs.Set_Field_Value("LONGITUDE", Variant(longitude_));
      },
      [&](Recordset& rs) {
        if (is_new) assigned_id = rs.Field_Value("GEOCODED_POINT_ID").To_Long();
      });
  // Only a completed write gives the point its key and clears the flag.
  id_ = assigned_id;
  changed_ = false;
  return true;
}

bool Geocoded_Point::Delete() {
  if (id_ == -1) {
    Reset();
    return false;
  }
  detail::Statement_Pattern("DELETE FROM GEOCODED_POINTS WHERE GEOCODED_POINT_ID = " +
                            std::to_string(id_));
  Reset();
  return true;
}

}  // namespace morvek
