// GPS_Reading storage: one row of GPS_READINGS per stored reading, through the stored-
// record skeleton and the calling thread's shared connection string. The reading's
// columns are declared once, below; loads, saves and the XML reader read them.

#include <string>

#include "morvek/gps_reading.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace detail {

template <>
const Column_Map<GPS_Reading>& Columns_Of<GPS_Reading>::Map() {
  using R = GPS_Reading;
  // Loads read the columns in this order; a save assigns them in write_at order under
  // their write_as names, and the XML reader takes its children in xml_at order.
  static const Column_Map<R> map(
      "GPS_READINGS", "GPS_READING_ID",
      {
          {.name = "GPS_READING_ID",
           .kind = Field_Kind::Long,
           .get = nullptr,
           .load = [](R& r, const Variant& v) { r.id_ = v.To_Long(); }},
          {.name = "GMT",
           .kind = Field_Kind::Date,
           .get = [](const R& r) { return Variant::Date(r.gmt_); },
           .load = [](R& r, const Variant& v) { r.gmt_ = v.To_Date(); },
           .write_at = 0,
           .xml = "GMT",
           .xml_at = 0,
           .put = [](R& r, const Variant& v) { r.Set_GMT(v.To_Date()); }},
          {.name = "LATITUDE",
           .kind = Field_Kind::Single,
           .get = [](const R& r) { return Variant(r.latitude_); },
           .load = [](R& r, const Variant& v) { r.latitude_ = v.To_Single(); },
           .write_as = "Latitude",
           .write_at = 2,
           .xml = "LATITUDE",
           .xml_at = 1,
           .put = [](R& r, const Variant& v) { r.Set_Latitude(v.To_Single()); }},
          {.name = "LONGITUDE",
           .kind = Field_Kind::Single,
           .get = [](const R& r) { return Variant(r.longitude_); },
           .load = [](R& r, const Variant& v) { r.longitude_ = v.To_Single(); },
           .write_as = "Longitude",
           .write_at = 3,
           .xml = "LONGITUDE",
           .xml_at = 2,
           .put = [](R& r, const Variant& v) { r.Set_Longitude(v.To_Single()); }},
          {.name = "SPEED",
           .kind = Field_Kind::Single,
           .get = [](const R& r) { return Variant(r.speed_); },
           .load = [](R& r, const Variant& v) { r.speed_ = v.To_Single(); },
           .write_as = "Speed",
           .write_at = 4,
           .xml = "SPEED",
           .xml_at = 3,
           .put = [](R& r, const Variant& v) { r.Set_Speed(v.To_Single()); }},
          {.name = "DIRECTION",
           .kind = Field_Kind::Single,
           .get = [](const R& r) { return Variant(r.direction_); },
           .load = [](R& r, const Variant& v) { r.direction_ = v.To_Single(); },
           .write_as = "Direction",
           .write_at = 5,
           .xml = "DIRECTION",
           .xml_at = 4,
           .put = [](R& r, const Variant& v) { r.Set_Direction(v.To_Single()); }},
          {.name = "LOCKED",
           .kind = Field_Kind::Boolean,
           .get = [](const R& r) { return Variant(r.locked_); },
           .load = [](R& r, const Variant& v) { r.locked_ = v.To_Boolean(); },
           .write_as = "Locked",
           .write_at = 1,
           .xml = "LOCKED",
           .xml_at = 5,
           .put = [](R& r, const Variant& v) { r.Set_Locked(v.To_Boolean()); }},
      });
  return map;
}

template <>
Row_Save Columns_Of<GPS_Reading>::Row_Of(GPS_Reading& r) {
  return Row_To_Save(r, r.id_, r.changed_);
}

}  // namespace detail

namespace {

const detail::Column_Map<GPS_Reading>& Columns() { return detail::Columns_Of<GPS_Reading>::Map(); }

}  // namespace

bool GPS_Reading::Load_by_Id(std::int32_t id) {
  // True whenever the query ran; a reading that found no row is left with Id -1.
  return detail::Load_Record_By_Id(Columns().Table(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void GPS_Reading::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void GPS_Reading::Load_from_Recordset(const Object_Ref& rs) {
  Reset();
  if (detail::At_End(rs)) return;
  // Each field is stored as soon as its column converts, without the setters: a failing
  // column leaves the earlier fields loaded, the later ones initial, the flag clear.
  Columns().Load(*this, rs);
  changed_ = false;
}

bool GPS_Reading::Save() {
  if (!changed_) return false;
  detail::Row_Save row = detail::Columns_Of<GPS_Reading>::Row_Of(*this);
  return detail::Save_Rows({&row, 1});
}

bool GPS_Reading::Delete() {
  // True also when no row had the identifier; rows of other tables are not touched.
  return detail::Delete_Record(Columns().Table(), id_, [this] { Reset(); });
}

}  // namespace morvek
