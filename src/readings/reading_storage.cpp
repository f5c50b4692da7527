// GPS_Reading storage: one row of GPS_READINGS per stored reading, through the stored-
// record skeleton and the calling thread's shared connection string. The reading's
// columns are declared once, below (the complete fix's from its table of extra fields);
// loads, saves and the XML reader read them.

#include <string>
#include <utility>

#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/exact_coordinate.hpp"
#include "readings/reading_extras.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace {

// The message when the complete fix's columns are missing.
[[noreturn]] void Raise_Missing_Columns(std::string_view column) {
  throw Error(error_number::Database, "Morvek.GPS_Reading",
              "GPS_READINGS has no column " + std::string(column) +
                  " for the reading's complete fix: the database is of schema version 1; "
                  "upgrade it with morvek db upgrade (morvek::Upgrade_Database) to save "
                  "altitudes, fix quality, satellites and DOPs");
}

// A coordinate column holds a Single's value, or a complete fix's exact double.
void Load_Coordinate(const Variant& value, float& single, std::optional<double>& exact) {
  single = value.To_Single();
  if (value.Type() == Variant_Type::Double && detail::Is_Beyond_Single(value.To_Double(), single))
    exact = value.To_Double();
}

// The Single of a coordinate's XML text, and the double behind it when the text is no
// Single's own (what XML writes for a reading's exact coordinate).
void Read_Coordinate_Text(const Variant& text, float& single, std::optional<double>& exact) {
  single = text.To_Single();
  exact.reset();
  // The Single's own text stands for the Single, whatever double its digits parse to.
  if (text.Type() == Variant_Type::String &&
      text.To_String() == detail::Format_Single_Exact(single))
    return;
  const double precise = text.To_Double();
  if (detail::Is_Beyond_Single(precise, single)) exact = precise;
}

}  // namespace

namespace detail {
namespace {

using R = GPS_Reading;

// The column of the complete fix's extra field I: Null while the field is unknown.
template <std::size_t I>
Stored_Column<R> Extra_Column(void (*load)(R&, const Variant&)) {
  return {.name = Extra_Fields[I].tag.data(),
          .kind = Field_Kind::Any,
          .get = [](const R& r) { return Extra_Fields[I].Value(r.Extras()); },
          .load = load,
          .write_at = 6 + static_cast<int>(I),
          .nullable = true,
          .optional = true};
}

}  // namespace

template <>
const Column_Map<GPS_Reading>& Columns_Of<GPS_Reading>::Map() {
  // Loads read the columns in this order; a save assigns them in write_at order under
  // their write_as names, and the XML reader takes its children in xml_at order.
  static const Column_Map<R> map = [] {
    std::vector<Stored_Column<R>> columns = {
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
         .kind = Field_Kind::Any,
         .get =
             [](const R& r) {
               return r.exact_latitude_ ? Variant(*r.exact_latitude_) : Variant(r.latitude_);
             },
         .load = [](R& r, const Variant& v) { Load_Coordinate(v, r.latitude_, r.exact_latitude_); },
         .write_as = "Latitude",
         .write_at = 2,
         .xml = "LATITUDE",
         .xml_at = 1,
         .put =
             [](R& r, const Variant& v) {
               float single;
               std::optional<double> exact;
               Read_Coordinate_Text(v, single, exact);
               r.Set_Latitude(single);
               r.exact_latitude_ = exact;
             }},
        {.name = "LONGITUDE",
         .kind = Field_Kind::Any,
         .get =
             [](const R& r) {
               return r.exact_longitude_ ? Variant(*r.exact_longitude_) : Variant(r.longitude_);
             },
         .load = [](R& r,
                    const Variant& v) { Load_Coordinate(v, r.longitude_, r.exact_longitude_); },
         .write_as = "Longitude",
         .write_at = 3,
         .xml = "LONGITUDE",
         .xml_at = 2,
         .put =
             [](R& r, const Variant& v) {
               float single;
               std::optional<double> exact;
               Read_Coordinate_Text(v, single, exact);
               r.Set_Longitude(single);
               r.exact_longitude_ = exact;
             }},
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
    };
    // The complete fix's fields (schema version 2 on), read only from a row that has them;
    // a Null is a field that was not known.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (columns.push_back(
           Extra_Column<I>([](R& r, const Variant& v) { Extra_Fields[I].Assign(r.extras_, v); })),
       ...);
    }
    (std::make_index_sequence<Extra_Fields.size()>());
    return Column_Map<R>("GPS_READINGS", "GPS_READING_ID", std::move(columns),
                         Raise_Missing_Columns);
  }();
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
