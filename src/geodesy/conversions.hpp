#pragma once
// Unit and angle conversions shared by the navigation of readings, points and circles.
//
// Model of the Earth: a sphere on which one degree of arc is 60 nautical miles of
// 6080.27 feet, that is 60 * 6080.27 / 5280 statute miles (about 69.094). Every angle
// conversion uses pi as the 32-bit float 3.1415927 (3.1415927410125732 widened), not the
// double pi, so results differ from double-pi results from about the eighth digit on.
//
// Arithmetic: 32-bit inputs are widened to double, the operations run left to right in
// the order each comment gives, and the result is rounded once to a 32-bit float.
// Floating-point faults become errors instead of values: overflow (also a result too
// large for a float) raises 6, division by zero 11, an invalid operation (NaN) 5.
// All functions are pure and thread-safe.

#include "morvek/variant.hpp"

namespace morvek::detail {

// The 32-bit pi used by every degree/radian conversion.
inline constexpr float Pi_32 = 3.1415927f;

// degrees * 60 * 6080.27 / 5280 -> statute miles.
float Degrees_To_Miles(float degrees);
// miles * 5280 / 60 / 6080.27 -> degrees of arc.
float Miles_To_Degrees(float miles);
// Degrees_To_Miles(Radians_To_Degrees(radians)), rounded to float after each step;
// a Variant holding a Single.
Variant Radians_To_Miles(float radians);
// atan(-x / sqrt(-x * x + 1)) + 2 * atan(1), in double. Defined for -1 < x < 1 only:
// x = +-1 raises 11 (zero root), |x| > 1 and NaN raise 5 (square root of a negative).
double ArcCos(double x);
// Colatitude in radians -> latitude in degrees: 90 - radians * 180 / pi.
float Radians_To_Latitude(float radians);
// Latitude in degrees -> colatitude in radians: (90 - degrees) * pi / 180. The same
// formula turns a compass direction into a mathematical angle (counter-clockwise from east).
float Latitude_To_Radians(float degrees);
// degrees * pi / 180.
float Degrees_To_Radians(float degrees);
// radians * 180 / pi.
float Radians_To_Degrees(float radians);
// Compass direction (degrees clockwise from north, 0 to 360) of the vector with north
// component `north` and east component `east`. With east == 0 (either signed zero) the
// result is 0 when north > 0, else 180 (so the zero vector gives 180).
float Direction_From_Components(float north, float east);

// Great-circle distance in statute miles by the spherical law of cosines on colatitudes,
// from the three angles already converted to radians (32-bit floats):
//   x = ((sin c1 * sin c2) * cos dl) + (cos c1 * cos c2)     (double)
// Identical positions (equal colatitudes, zero longitude difference) give exactly 0.
// Otherwise x is clamped into [-1, 1], so a cosine that rounding carries to 1 gives 0 and
// one at -1 gives Degrees_To_Miles(180) (half the circumference) instead of an ArcCos
// domain error; in between the angle is ArcCos(x) rounded to float and converted with
// Radians_To_Miles. Accuracy: the float angles limit results near 0 to about 1e-4 miles
// and antipodes to within 1e-3 miles of half the circumference. A NaN angle raises 5.
float Great_Circle_Miles_From_Radians(float delta_longitude, float colatitude_1,
                                      float colatitude_2);
// The same from positions in degrees (north and east positive): the differences
// lon1 - lon2, 90 - lat1 and 90 - lat2 are rounded to float before the conversion to
// radians. Symmetric in the two positions.
float Great_Circle_Miles(float latitude_1, float longitude_1, float latitude_2, float longitude_2);

// A double result rounded to float, with the floating-point checks above (NaN -> 5,
// infinite or too large for a float -> 6).
float Checked_Single(double value);
// A double checked for NaN (5) and infinity (6) without rounding.
double Checked_Double(double value);

}  // namespace morvek::detail
