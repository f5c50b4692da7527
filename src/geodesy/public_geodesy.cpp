// The host-facing geodesy functions: the library's own conversions under public names.

#include "geodesy/conversions.hpp"
#include "morvek/geodesy.hpp"

namespace morvek::geodesy {

// The detail:: qualifier is essential in these forwarders: without it the name would resolve to
// the function itself and recurse.
float Degrees_To_Miles(float degrees) { return detail::Degrees_To_Miles(degrees); }
float Miles_To_Degrees(float miles) { return detail::Miles_To_Degrees(miles); }
float Degrees_To_Radians(float degrees) { return detail::Degrees_To_Radians(degrees); }
float Radians_To_Degrees(float radians) { return detail::Radians_To_Degrees(radians); }

float Great_Circle_Miles(float latitude_1, float longitude_1, float latitude_2, float longitude_2) {
  return detail::Great_Circle_Miles(latitude_1, longitude_1, latitude_2, longitude_2);
}

// Treats the degree differences from position 1 to position 2 as a flat vector. From (0, 0) to (1,
// 1) north and east are both 1, the ratio's arc tangent is 45 degrees, and the result is 90 - 45 =
// 45.
float Bearing(float latitude_1, float longitude_1, float latitude_2, float longitude_2) {
  const float north = detail::Checked_Single(static_cast<double>(latitude_2) - latitude_1);
  const float east = detail::Checked_Single(static_cast<double>(longitude_2) - longitude_1);
  return detail::Direction_From_Components(north, east);
}

}  // namespace morvek::geodesy
