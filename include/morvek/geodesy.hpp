#pragma once
// Unit and angle arithmetic on the library's model of the Earth, for C++ hosts.
//
// The Earth is a sphere on which one degree of arc is 60 nautical miles of 6080.27 feet,
// that is 60 * 6080.27 / 5280 statute miles (about 69.094). Angle conversions use pi as
// the 32-bit float 3.1415927. Inputs and results are 32-bit floats; each function works
// in double and rounds once to float. Floating-point faults raise morvek::Error: overflow
// 6, division by zero 11, an invalid operation (NaN) 5. All are pure and thread-safe.
//
// Example:
//   float miles = morvek::geodesy::Great_Circle_Miles(35.7796f, -78.6382f, 36.0726f, -79.792f);
//   float degrees = morvek::geodesy::Bearing(35.7796f, -78.6382f, 36.0726f, -79.792f);

#include <span>

#include "morvek/export.hpp"

namespace morvek::geodesy {

// Degrees of arc to statute miles, and back.
MORVEK_EXPORT float Degrees_To_Miles(float degrees);
MORVEK_EXPORT float Miles_To_Degrees(float miles);
// Degrees to radians and back (pi as the 32-bit 3.1415927).
MORVEK_EXPORT float Degrees_To_Radians(float degrees);
MORVEK_EXPORT float Radians_To_Degrees(float radians);

// Great-circle distance in statute miles between two positions in degrees (north and
// east positive), by the spherical law of cosines: exactly 0 for identical positions,
// about half the circumference (12,438 miles) for antipodes; accurate to about 1e-4
// miles near 0. Symmetric in the two positions.
MORVEK_EXPORT float Great_Circle_Miles(float latitude_1, float longitude_1, float latitude_2,
                                       float longitude_2);

// Plane bearing in degrees clockwise from north, 0 to 360, from position 1 to position 2
// on the latitude/longitude grid (the longitude difference is not scaled by the cosine of
// the latitude); 180 for identical positions. From (0, 0) to (1, 1) it is 45.
MORVEK_EXPORT float Bearing(float latitude_1, float longitude_1, float latitude_2,
                            float longitude_2);

// --- Geodesics on the WGS84 ellipsoid (GeographicLib, accurate to about 15 nm) ---
//
// Beside the sphere above, not instead of it: the library's four distance metrics keep
// their numbers. Arithmetic in 64-bit doubles. Latitudes in degrees within [-90, 90],
// longitudes in degrees (any finite value), azimuths in degrees clockwise from true north
// in [0, 360), distances in metres. A latitude outside [-90, 90], or any NaN or infinite
// argument, raises Invalid procedure call (5). Pure and thread-safe.
//
//   auto leg = morvek::geodesy::Geodesic_Inverse(35.7796, -78.6382, 36.0726, -79.792);
//   // leg.metres ~ 109,400; leg.azimuth_1 ~ 287.5 (at the start); leg.azimuth_2 (at the end)

// One statute mile: 1609.344 metres.
inline constexpr double Metres_Per_Statute_Mile = 1609.344;

struct Geodesic_Leg {
  double metres;     // length of the shortest geodesic, >= 0
  double azimuth_1;  // forward azimuth at position 1, degrees [0, 360)
  double azimuth_2;  // forward azimuth at position 2 (the direction of travel on arrival)
};

// The shortest geodesic from position 1 to position 2. Coincident positions give 0 metres
// and azimuths 0 or 180 by GeographicLib's rules (a pole gives the azimuth along the
// meridian of its longitude); for nearly antipodal positions the geodesic is not unique
// and one of them is returned (its length is unique).
MORVEK_EXPORT Geodesic_Leg Geodesic_Inverse(double latitude_1, double longitude_1,
                                            double latitude_2, double longitude_2);

// Geodesic_Inverse(...).metres / Metres_Per_Statute_Mile.
MORVEK_EXPORT double Geodesic_Miles(double latitude_1, double longitude_1, double latitude_2,
                                    double longitude_2);

struct Geodesic_End {
  double latitude;   // degrees [-90, 90]
  double longitude;  // degrees [-180, 180)
  double azimuth;    // forward azimuth on arrival, degrees [0, 360)
};

// The position `metres` along the geodesic that leaves position 1 at `azimuth` (degrees
// clockwise from north); negative metres go backwards. Any finite distance is allowed
// (geodesics wrap around the Earth).
MORVEK_EXPORT Geodesic_End Geodesic_Direct(double latitude, double longitude, double azimuth,
                                           double metres);

struct Geodesic_Position {
  double latitude;   // degrees
  double longitude;  // degrees
};

struct Geodesic_Area_Result {
  double square_metres;     // area enclosed, >= 0 (see Geodesic_Polygon_Area)
  double perimeter_metres;  // length of the closed ring of geodesic edges
};

// Area and perimeter of the ring whose vertices are `vertices` in order, joined by
// geodesics and closed back to the first (which need not be repeated). The area is that
// of the smaller of the two parts the ring divides the Earth into, whichever way the ring
// is drawn: a ring around a pole gives the polar cap. Fewer than three vertices give 0
// area (and the perimeter of the path there and back).
MORVEK_EXPORT Geodesic_Area_Result
Geodesic_Polygon_Area(std::span<const Geodesic_Position> vertices);

}  // namespace morvek::geodesy
