#pragma once
// The WGS84 ellipsoid of GeographicLib and the argument checks every geodesic function
// shares. Degrees throughout; metres for lengths.

#include <GeographicLib/Geodesic.hpp>

namespace morvek::detail {

// GeographicLib's WGS84 geodesic object (a = 6378137 m, f = 1/298.257223563).
inline const GeographicLib::Geodesic& Wgs84() { return GeographicLib::Geodesic::WGS84(); }

// Invalid procedure call (5) unless the value is finite.
void Require_Finite(double value);
// Invalid procedure call (5) unless latitude is within [-90, 90] and longitude is finite.
void Require_Position(double latitude, double longitude);

// An azimuth of GeographicLib's (-180, 180] as a compass direction in [0, 360).
double Compass_Azimuth(double degrees);
// A longitude reduced to [-180, 180).
double Normal_Longitude(double degrees);

}  // namespace morvek::detail
