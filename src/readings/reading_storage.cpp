// GPS_Reading storage: one row of GPS_READINGS per stored reading, through the stored-
// record skeleton and the calling thread's shared connection string.

#include <string>

#include "morvek/gps_reading.hpp"
#include "readings/exact_coordinate.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

const detail::Record_Table& Readings() {
  static const detail::Record_Table table("GPS_READINGS", "GPS_READING_ID");
  return table;
}

}  // namespace

bool GPS_Reading::Load_by_Id(std::int32_t id) {
  // True whenever the query ran; a reading that found no row is left with Id -1.
  return detail::Load_Record_By_Id(Readings(), id,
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
  id_ = detail::Field_Value(rs, "GPS_READING_ID").To_Long();
  gmt_ = detail::Field_Value(rs, "GMT").To_Date();
  // A coordinate column holds a Single's value, or a complete fix's exact double.
  auto coordinate = [&](const char* column, float& single, std::optional<double>& exact) {
    const Variant value = detail::Field_Value(rs, column);
    single = value.To_Single();
    if (value.Type() == Variant_Type::Double && detail::Is_Beyond_Single(value.To_Double(), single))
      exact = value.To_Double();
  };
  coordinate("LATITUDE", latitude_, exact_latitude_);
  coordinate("LONGITUDE", longitude_, exact_longitude_);
  speed_ = detail::Field_Value(rs, "SPEED").To_Single();
  direction_ = detail::Field_Value(rs, "DIRECTION").To_Single();
  locked_ = detail::Field_Value(rs, "LOCKED").To_Boolean();
  changed_ = false;
}

bool GPS_Reading::Save() {
  return detail::Save_Record(Readings(), {*this, id_, changed_}, [this](Recordset& rs) {
    rs.Set_Field_Value("GMT", Variant::Date(gmt_));
    rs.Set_Field_Value("Locked", Variant(locked_));
    rs.Set_Field_Value("Latitude",
                       exact_latitude_ ? Variant(*exact_latitude_) : Variant(latitude_));
    rs.Set_Field_Value("Longitude",
                       exact_longitude_ ? Variant(*exact_longitude_) : Variant(longitude_));
    rs.Set_Field_Value("Speed", Variant(speed_));
    rs.Set_Field_Value("Direction", Variant(direction_));
  });
}

bool GPS_Reading::Delete() {
  // True also when no row had the identifier; rows of other tables are not touched.
  return detail::Delete_Record(Readings(), id_, [this] { Reset(); });
}

}  // namespace morvek
