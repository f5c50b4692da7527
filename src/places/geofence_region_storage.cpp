// Geofence_Region: its row in GEOFENCE_REGIONS through the stored-record skeleton. The
// geometry is kept as the region's GeoJSON Feature text.

#include <string>

#include "morvek/geofence_region.hpp"
#include "morvek/recordset.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

const detail::Record_Table& Regions() {
  static const detail::Record_Table table("GEOFENCE_REGIONS", "GEOFENCE_REGION_ID");
  return table;
}

}  // namespace

bool Geofence_Region::Load_by_Id(std::int32_t id) {
  return detail::Load_Record_By_Id(Regions(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geofence_Region::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geofence_Region::Load_from_Recordset(const Object_Ref& recordset) {
  Reset();
  if (detail::At_End(recordset)) return;
  const std::int32_t id = detail::Field_Value(recordset, "GEOFENCE_REGION_ID").To_Long();
  std::string name = detail::Field_Value(recordset, "NAME").To_String();
  Load_From_GeoJSON(detail::Field_Value(recordset, "GEOJSON").To_String());
  // The NAME column is the stored name; the text's "name" property says the same.
  Set_Name(std::move(name));
  id_ = id;
  changed_ = false;
}

bool Geofence_Region::Save() {
  return detail::Save_Record(Regions(), {*this, id_, changed_}, [this](Recordset& rs) {
    rs.Set_Field_Value("NAME", Variant(name_));
    rs.Set_Field_Value("GEOJSON", Variant(GeoJSON()));
  });
}

bool Geofence_Region::Delete() {
  return detail::Delete_Record(Regions(), id_, [this] { Reset(); });
}

}  // namespace morvek
