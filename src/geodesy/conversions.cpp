#include "geodesy/conversions.hpp"

#include <cmath>

#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

// pi as the 32-bit float widened to double: 3.1415927410125732.
constexpr double kPi = static_cast<double>(Pi_32);

}  // namespace

double Checked_Double(double value) {
  if (std::isnan(value)) Raise(error_number::Invalid_Procedure_Call);
  if (std::isinf(value)) Raise(error_number::Overflow);
  return value;
}

float Checked_Single(double value) {
  Checked_Double(value);
  const float narrowed = static_cast<float>(value);
  // A finite double beyond the float range rounds to infinity: the stored result overflows.
  if (std::isinf(narrowed)) Raise(error_number::Overflow);
  return narrowed;
}

float Degrees_To_Miles(float degrees) {
  return Checked_Single(static_cast<double>(degrees) * 60.0 * 6080.27 / 5280.0);
}

float Miles_To_Degrees(float miles) {
  return Checked_Single(static_cast<double>(miles) * 5280.0 / 60.0 / 6080.27);
}

Variant Radians_To_Miles(float radians) {
  return Variant(Degrees_To_Miles(Radians_To_Degrees(radians)));
}

double ArcCos(double x) {
  const double s = (-x) * x + 1.0;
  // NaN fails this test too: the square root of a negative (or NaN) is an invalid call.
  if (!(s >= 0.0)) Raise(error_number::Invalid_Procedure_Call);
  const double root = std::sqrt(s);
  if (root == 0.0) Raise(error_number::Division_By_Zero);
  return Checked_Double(std::atan(-x / root) + 2.0 * std::atan(1.0));
}

float Radians_To_Latitude(float radians) {
  return Checked_Single(90.0 - static_cast<double>(radians) * 180.0 / kPi);
}

float Latitude_To_Radians(float degrees) {
  return Checked_Single((90.0 - static_cast<double>(degrees)) * kPi / 180.0);
}

float Degrees_To_Radians(float degrees) {
  return Checked_Single(static_cast<double>(degrees) * kPi / 180.0);
}

float Radians_To_Degrees(float radians) {
  return Checked_Single(static_cast<double>(radians) * 180.0 / kPi);
}

float Direction_From_Components(float north, float east) {
  if (east == 0.0f) return north > 0.0f ? 0.0f : 180.0f;
  const double ratio = Checked_Double(static_cast<double>(north) / static_cast<double>(east));
  const float angle = Checked_Single(std::atan(ratio));
  const float direction = Radians_To_Latitude(angle);
  if (east > 0.0f) return direction;
  return Checked_Single(static_cast<double>(direction) + 180.0);
}

float Great_Circle_Miles_From_Radians(float delta_longitude, float colatitude_1,
                                      float colatitude_2) {
  // The law of cosines cannot resolve a zero arc in floating point (the cosine lands on
  // or just below 1): identical positions are 0 apart by definition.
  if (delta_longitude == 0.0f && colatitude_1 == colatitude_2) return 0.0f;
  const double c1 = colatitude_1, c2 = colatitude_2, dl = delta_longitude;
  const double x = std::sin(c1) * std::sin(c2) * std::cos(dl) + std::cos(c1) * std::cos(c2);
  if (std::isnan(x)) Raise(error_number::Invalid_Procedure_Call);
  // Rounding can carry the cosine of a zero (or straight) angle to or past +-1, where the
  // arc cosine is undefined; clamping gives the limits of the arc instead.
  float angle;
  if (x >= 1.0) {
    angle = 0.0f;
  } else if (x <= -1.0) {
    angle = Pi_32;
  } else {
    angle = Checked_Single(ArcCos(x));
  }
  return Degrees_To_Miles(Radians_To_Degrees(angle));
}

float Great_Circle_Miles(float latitude_1, float longitude_1, float latitude_2, float longitude_2) {
  const float dl = Degrees_To_Radians(
      Checked_Single(static_cast<double>(longitude_1) - static_cast<double>(longitude_2)));
  const float c1 = Degrees_To_Radians(Checked_Single(90.0 - static_cast<double>(latitude_1)));
  const float c2 = Degrees_To_Radians(Checked_Single(90.0 - static_cast<double>(latitude_2)));
  return Great_Circle_Miles_From_Radians(dl, c1, c2);
}

}  // namespace morvek::detail
