// Geocoded_PointSet: saving, deleting and loading all members at once. The set opens
// nothing itself; it saves and deletes through its members.

#include <cstdint>
#include <limits>

#include "morvek/error.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "storage/record_access.hpp"

namespace morvek {
namespace {

Geocoded_Point& Required(const std::shared_ptr<Geocoded_Point>& point) {
  if (!point) Raise(error_number::Object_Not_Set);
  return *point;
}

}  // namespace

void Geocoded_PointSet::Delete() {
  // The count is taken as a 16-bit integer: a larger set fails before anything is touched.
  if (Count() > std::numeric_limits<std::int16_t>::max()) Raise(error_number::Overflow);
  for (std::int32_t position = Count(); position >= 1; --position) {
    const Variant at(position);
    // A failing member stays, with those before it; those after it are already gone.
    Required(Item(at)).Delete();
    members_->Remove(at);
  }
}

bool Geocoded_PointSet::Save() {
  // A point held twice is written once: its first Save clears its changed flag.
  for (const std::shared_ptr<Geocoded_Point>& point : *this) Required(point).Save();
  return true;
}

void Geocoded_PointSet::Load_from_Recordset(const Object_Ref& recordset) {
  auto loaded = Collection::Create();
  try {
    while (!detail::At_End(recordset)) {
      auto point = Geocoded_Point::Create();
      point->Load_from_Recordset(recordset);
      loaded->Add(Variant(Object_Ref(point)));
      detail::Move_Next(recordset);
    }
  } catch (...) {
    // The rows loaded before the failure replace the members; a failure before any row
    // loaded leaves the set as it was instead of emptying it.
    if (loaded->Count() > 0) {
      Reset();
      members_ = std::move(loaded);
    }
    throw;
  }
  Reset();
  members_ = std::move(loaded);
}

}  // namespace morvek
