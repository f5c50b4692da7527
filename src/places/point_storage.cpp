// Geocoded_Point: loading, saving and deleting its row in GEOCODED_POINTS through the
// stored-record skeleton. The point's columns are declared once, below.

#include <string>

#include "morvek/geocoded_point.hpp"
#include "morvek/recordset.hpp"
#include "storage/record_access.hpp"
#include "storage/stored_record.hpp"

namespace morvek {
namespace detail {

// Ties a point to its GEOCODED_POINTS row: the column map says how each field is read and written,
// and the methods below pass it, or the point, to the shared storage functions. Both other loads
// end in Load_from_Recordset, so resetting and filling happen in one place. Save depends on the
// changed flag, which loading leaves down and the setters raise.
template <>
const Column_Map<Geocoded_Point>& Columns_Of<Geocoded_Point>::Map() {
  using P = Geocoded_Point;
  // The id has no getter or write position: it is loaded from the row but not written as a column
  // value. The load functions assign the fields directly, so the setters' checks do not run and
  // the changed flag stays down.
  static const Column_Map<P> map(
      "GEOCODED_POINTS", "GEOCODED_POINT_ID",
      {
          {.name = "GEOCODED_POINT_ID",
           .kind = Field_Kind::Long,
           .get = nullptr,
           .load = [](P& p, const Variant& v) { p.id_ = v.To_Long(); }},
          {.name = "NAME",
           .kind = Field_Kind::Text,
           .get = [](const P& p) { return Variant(p.name_); },
           .load = [](P& p, const Variant& v) { p.name_ = v.To_String(); },
           .write_as = "Name",
           .write_at = 0},
          {.name = "LATITUDE",
           .kind = Field_Kind::Single,
           .get = [](const P& p) { return Variant(p.latitude_); },
           .load = [](P& p, const Variant& v) { p.latitude_ = v.To_Single(); },
           .write_at = 1},
          {.name = "LONGITUDE",
           .kind = Field_Kind::Single,
           .get = [](const P& p) { return Variant(p.longitude_); },
           .load = [](P& p, const Variant& v) { p.longitude_ = v.To_Single(); },
           .write_at = 2},
      });
  return map;
}

}  // namespace detail

namespace {

// The specialisation of Map stands above this use because C++ does not allow a member to be
// specialised after its implicit instantiation.
const detail::Column_Map<Geocoded_Point>& Columns() {
  return detail::Columns_Of<Geocoded_Point>::Map();
}

}  // namespace

bool Geocoded_Point::Load_by_Id(std::int32_t id) {
  return detail::Load_Record_By_Id(Columns().Table(), id,
                                   [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geocoded_Point::Load_from_SQL(const std::string& sql) {
  detail::Load_Record_From_SQL(sql, [this](const Object_Ref& rs) { Load_from_Recordset(rs); });
}

void Geocoded_Point::Load_from_Recordset(const Object_Ref& recordset) {
  // Resetting first means a recordset at its end leaves an empty point with id -1, not the
  // previous row's values.
  Reset();
  if (detail::At_End(recordset)) return;
  // Stored field by field: a column that fails to convert leaves the earlier ones loaded
  // and the later ones reset.
  Columns().Load(*this, recordset);
  // If Load throws, this line is skipped, but Reset has already lowered the flag: Save ignores a
  // half-loaded point until a setter runs.
  changed_ = false;
}

bool Geocoded_Point::Save() {
  if (!changed_) return false;
  // The flag is not cleared in this method; it is handed over with the id for the storage layer to
  // deal with.
  detail::Row_Save row = detail::Row_To_Save(*this, id_, changed_);
  return detail::Save_Rows({&row, 1});
}

bool Geocoded_Point::Delete() {
  // Reset is passed as a callback, so the storage layer decides when the point is emptied.
  return detail::Delete_Record(Columns().Table(), id_, [this] { Reset(); });
}

}  // namespace morvek
