// Placeholder until the storage of readings lands; replaced by its owner.
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek {
bool GPS_Reading::Load_by_Id(std::int32_t) { Raise(error_number::Invalid_Procedure_Call); }
void GPS_Reading::Load_from_SQL(const std::string&) { Raise(error_number::Invalid_Procedure_Call); }
void GPS_Reading::Load_from_Recordset(const Object_Ref&) {
  Raise(error_number::Invalid_Procedure_Call);
}
bool GPS_Reading::Save() { Raise(error_number::Invalid_Procedure_Call); }
bool GPS_Reading::Delete() { Raise(error_number::Invalid_Procedure_Call); }
}  // namespace morvek
