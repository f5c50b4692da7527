// Placeholder until NMEA loading of readings lands; replaced by its owner.
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"

namespace morvek {
bool GPS_Reading::Load_from_NMEA(const std::string&) { Raise(error_number::Invalid_Procedure_Call); }
}  // namespace morvek
