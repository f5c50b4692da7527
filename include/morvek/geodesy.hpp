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

}  // namespace morvek::geodesy
