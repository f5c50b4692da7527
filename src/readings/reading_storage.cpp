// GPS_Reading storage: one row of GPS_READINGS per stored reading, through the stored-
// record skeleton and the calling thread's shared connection string.

#include <string>

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/exact_coordinate.hpp"
#include "readings/reading_extras.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

const detail::Record_Table& Readings() {
  static const detail::Record_Table table("GPS_READINGS", "GPS_READING_ID");
  return table;
}

// The message when the complete fix's columns are missing.
[[noreturn]] void Raise_Missing_Columns(std::string_view column) {
  throw Error(error_number::Database, "Morvek.GPS_Reading",
              "GPS_READINGS has no column " + std::string(column) +
                  " for the reading's complete fix: the database is of schema version 1; "
                  "upgrade it with morvek db upgrade (morvek::Upgrade_Database) to save "
                  "altitudes, fix quality, satellites and DOPs");
}

}  // namespace

// Every extra field into its column, Null while unknown; a database without the columns
// takes a reading without extras as before and refuses one with them.
void GPS_Reading::Assign_Extras(Recordset& rs) const {
  const bool has_columns = detail::Has_Column(rs, detail::Extra_Fields[0].tag);
  for (const detail::Extra_Field& field : detail::Extra_Fields) {
    if (!has_columns) {
      if (field.Known(extras_)) Raise_Missing_Columns(field.tag);
      continue;
    }
    rs.Set_Field_Value(field.tag, field.Value(extras_));
  }
}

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
  // The complete fix's columns, in a database that has them (schema version 2 on); a Null
  // is a field that was not known.
  if (detail::Has_Field(rs, detail::Extra_Fields[0].tag))
    for (const detail::Extra_Field& field : detail::Extra_Fields)
      field.Assign(extras_, detail::Field_Value(rs, field.tag));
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
    Assign_Extras(rs);
  });
}

bool GPS_Reading::Delete() {
  // True also when no row had the identifier; rows of other tables are not touched.
  return detail::Delete_Record(Readings(), id_, [this] { Reset(); });
}

}  // namespace morvek
