// Geocoded_Point: loading, saving and deleting its row in GEOCODED_POINTS through the
// stored-record skeleton.

#include <string>

#include "morvek/geocoded_point.hpp"
#include "morvek/recordset.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

const detail::Record_Table& Points() {
  static const detail::Record_Table table("GEOCODED_POINTS", "GEOCODED_POINT_ID");
  return table;
}

}  // namespace

bool Geocoded_Point::Load_by_Id(std::int32_t id) {
  return detail::Load_Record_By_Id(Points(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geocoded_Point::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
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
  return detail::Save_Record(Points(), {*this, id_, changed_}, [this](Recordset& rs) {
    rs.Set_Field_Value("Name", Variant(name_));
    rs.Set_Field_Value("LATITUDE", Variant(latitude_));
    rs.Set_Field_Value("LONGITUDE", Variant(longitude_));
  });
}

bool Geocoded_Point::Delete() {
  return detail::Delete_Record(Points(), id_, [this] { Reset(); });
}

}  // namespace morvek
