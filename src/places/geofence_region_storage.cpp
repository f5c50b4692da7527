// Geofence_Region: its row in GEOFENCE_REGIONS through the stored-record skeleton. The
// geometry is kept as the region's GeoJSON Feature text. The columns are declared once,
// below; the region reads its row itself, as its text sets several fields at once.

#include <string>

#include "morvek/geofence_region.hpp"
#include "morvek/recordset.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace detail {

template <>
const Column_Map<Geofence_Region>& Columns_Of<Geofence_Region>::Map() {
  using G = Geofence_Region;
  static const Column_Map<G> map(
      "GEOFENCE_REGIONS", "GEOFENCE_REGION_ID",
      {
          {.name = "GEOFENCE_REGION_ID", .kind = Field_Kind::Long, .get = nullptr},
          {.name = "NAME",
           .kind = Field_Kind::Text,
           .get = [](const G& g) { return Variant(g.name_); },
           .write_at = 0},
          {.name = "GEOJSON",
           .kind = Field_Kind::Text,
           .get = [](const G& g) { return Variant(g.GeoJSON()); },
           .write_at = 1},
      });
  return map;
}

template <>
Row_Save Columns_Of<Geofence_Region>::Row_Of(Geofence_Region& g) {
  return Row_To_Save(g, g.id_, g.changed_);
}

}  // namespace detail

namespace {

const detail::Stored_Table& Regions() { return detail::Columns_Of<Geofence_Region>::Map().Table(); }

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
  if (!changed_) return false;
  detail::Row_Save row = detail::Columns_Of<Geofence_Region>::Row_Of(*this);
  return detail::Save_Rows({&row, 1});
}

bool Geofence_Region::Delete() {
  return detail::Delete_Record(Regions(), id_, [this] { Reset(); });
}

}  // namespace morvek
