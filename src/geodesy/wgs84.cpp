// Argument checks and angle ranges of the geodesic functions.

#include "geodesy/wgs84.hpp"

#include <cmath>

#include "morvek/error.hpp"

namespace morvek::detail {

void Require_Finite(double value) {
  if (!std::isfinite(value)) Raise(error_number::Invalid_Procedure_Call);
}

void Require_Position(double latitude, double longitude) {
  if (!(latitude >= -90.0 && latitude <= 90.0)) Raise(error_number::Invalid_Procedure_Call);
  Require_Finite(longitude);
}

double Compass_Azimuth(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  // -0 and a tiny negative that rounds up to 360 both belong at 0.
  return a >= 360.0 || a == 0.0 ? 0.0 : a;
}

double Normal_Longitude(double degrees) {
  // remainder() is exact and gives [-180, 180]; 180 itself belongs at -180.
  const double a = std::remainder(degrees, 360.0);
  return a >= 180.0 ? a - 360.0 : a;
}

}  // namespace morvek::detail
