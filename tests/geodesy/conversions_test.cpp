// Unit and angle conversions: exact 32-bit results, the 32-bit pi, domain errors.
// Expected values are written as hexadecimal floats, bit for bit, each with its decimal
// value and, where it differs, the exact value the 32-bit steps approximate.
#include "geodesy/conversions.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "support/expect_error.hpp"

namespace morvek::detail {
namespace {

using test::Error_Number_Of;

constexpr double kPi64 = std::numbers::pi;

// Copies the representation with memcpy, since reading a float through an integer pointer would
// break the aliasing rules.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

TEST(Conversions, MilesFollowTheNauticalMileModel) {
  // 60 * 6080.27 / 5280 = 69.0939772..., rounded once to float.
  EXPECT_EQ(Bits(Degrees_To_Miles(1.0f)), 0x428a301eu);
  EXPECT_EQ(Degrees_To_Miles(180.0f), 0x1.84a754p+13f);  // 12436.916 (12436.9159091)
  EXPECT_EQ(Degrees_To_Miles(0.0f), 0.0f);
  EXPECT_NEAR(Miles_To_Degrees(Degrees_To_Miles(1.0f)), 1.0f, FLT_EPSILON);
  EXPECT_EQ(Miles_To_Degrees(69.0f), 0x1.ff4dbap-1f);  // 0.998639882 (0.9986398630)
}

TEST(Conversions, AngleConversionsUseTheFloatPi) {
  // 57.2957764; with the double pi it would be 0x1.ca5dc2p+5 (57.2957802), the seventh
  // digit apart (180 / pi = 57.2957795).
  EXPECT_EQ(Radians_To_Degrees(1.0f), 0x1.ca5dcp+5f);
  EXPECT_EQ(Degrees_To_Radians(180.0f), Pi_32);
  EXPECT_EQ(Radians_To_Degrees(Pi_32), 180.0f);
  EXPECT_EQ(Degrees_To_Radians(1.0f), 0x1.1df46ap-6f);  // 0.0174532924 (0.0174532925)
}

TEST(Conversions, ColatitudeConversions) {
  EXPECT_EQ(Latitude_To_Radians(90.0f), 0.0f);
  EXPECT_EQ(Radians_To_Latitude(0.0f), 90.0f);
  EXPECT_EQ(Latitude_To_Radians(0.0f), 0x1.921fb6p+0f);   // 1.57079637, the float pi / 2
  EXPECT_EQ(Latitude_To_Radians(35.5f), 0x1.e70446p-1f);  // 0.951204479 (0.9512044423)
  EXPECT_EQ(Radians_To_Latitude(1.0f), 0x1.05a24p+5f);    // 32.7042236 (32.7042204869)
}

TEST(Conversions, ArcCosInsideItsDomain) {
  EXPECT_EQ(ArcCos(0.0), 0x1.921fb54442d18p+0);  // pi / 2 in double
  EXPECT_NEAR(ArcCos(0.5), kPi64 / 3, std::nextafter(kPi64 / 3, 4.0) - kPi64 / 3);
  EXPECT_NEAR(ArcCos(-0.5), 2 * kPi64 / 3, 1e-15);
  const double below_one = std::nextafter(1.0, 0.0);
  EXPECT_GT(ArcCos(below_one), 0.0);  // never exactly 0
  EXPECT_LT(ArcCos(-below_one), kPi64 + 1e-15);
}

TEST(Conversions, ArcCosDomainErrors) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Error 11 belongs to exactly 1 and -1, where the root is zero and would be divided by. One step
  // outside, 1 - x * x is already negative, so the error changes to 5.
  const struct {
    double x;
    std::int32_t error;
  } cases[] = {
      {1.0, 11},                        // zero root
      {-1.0, 11},                       // zero root
      {std::nextafter(1.0, 2.0), 5},    // square root of a negative
      {std::nextafter(-1.0, -2.0), 5},  // likewise below -1
      {2.0, 5},
      {nan, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Error_Number_Of([&] { ArcCos(c.x); }), c.error) << "x = " << c.x;
}

TEST(Conversions, DirectionFromComponentsQuadrants) {
  // With east zero of either sign there is no ratio to take: a positive north gives 0, anything
  // else 180, even for no movement at all. Otherwise the result is 90 - atan(north / east), plus
  // 180 when east is negative: (1, -1) gives 90 + 45 + 180 = 315.
  const struct {
    float north, east, expected;
  } cases[] = {
      {1, 0, 0},    {-1, 0, 180}, {0, 0, 180},  {0, -0.0f, 180}, {-0.0f, 0, 180}, {0, 1, 90},
      {0, -1, 270}, {1, 1, 45},   {1, -1, 315}, {-1, -1, 225},   {-1, 1, 135},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Direction_From_Components(c.north, c.east), c.expected)
        << "(" << c.north << ", " << c.east << ")";
}

TEST(Conversions, DirectionFromComponentsStepsToTheBit) {
  // atan in double, stored as float, then 90 - a * 180 / pi, then + 180 west of north.
  EXPECT_EQ(Direction_From_Components(3, 7), 0x1.0b34a4p+6f);    // 66.8014069 (66.8014095)
  EXPECT_EQ(Direction_From_Components(-3, -7), 0x1.ed9a52p+7f);  // 246.801407
}

TEST(Conversions, FloatingPointFaultsBecomeErrors) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Error 6 is an overflow in either direction: -1e37 degrees would be about -6.9e38 miles, beyond
  // the float range. An infinite input counts as overflow too, while NaN gives error 5.
  EXPECT_EQ(Error_Number_Of([] { Degrees_To_Miles(FLT_MAX); }), 6);  // result beyond float
  EXPECT_EQ(Error_Number_Of([] { Degrees_To_Miles(-1e37f); }), 6);
  EXPECT_EQ(Error_Number_Of([] { Radians_To_Degrees(FLT_MAX); }), 6);
  EXPECT_EQ(Error_Number_Of([&] { Degrees_To_Radians(inf); }), 6);
  EXPECT_EQ(Error_Number_Of([&] { Degrees_To_Miles(nan); }), 5);
  EXPECT_EQ(Error_Number_Of([&] { Direction_From_Components(nan, 1); }), 5);
  EXPECT_EQ(Error_Number_Of([] { Radians_To_Miles(FLT_MAX); }), 6);
  // The largest input whose miles still fit a float is fine.
  EXPECT_EQ(Error_Number_Of([] { Degrees_To_Miles(4e36f); }), 0);
}

TEST(Conversions, RadiansToMilesRoundsAfterEachStep) {
  const Variant miles = Radians_To_Miles(0.5f);
  ASSERT_EQ(miles.Type(), Variant_Type::Single);
  EXPECT_EQ(miles.To_Single(), 0x1.eed96p+10f);  // 1979.39648 (1979.3966438)
}

// The miles of the 32-bit steps (colatitudes and the longitude difference as float
// radians, the cosine law and its arc cosine in double, the angle as float degrees, then
// miles), bit for bit. In brackets the haversine distance in double on the same sphere
// of 60 * 6080.27 / 5280 miles to the degree, an independent reckoning the steps stay
// within a few thousandths of a mile of.
TEST(GreatCircle, MatchesTheStatedStepsToTheBit) {
  const struct {
    float lat1, lon1, lat2, lon2, miles;
  } cases[] = {
      {0, 0, 0, 1, 0x1.14603ap+6f},                               // 69.0939713 (69.093977)
      {35, -78, 36, -78, 0x1.146052p+6f},                         // 69.0940628 (69.093977)
      {35.7339f, -78.7478f, 51.4772f, -0.0014f, 0x1.e5cfep+11f},  // 3886.49609 (3886.496416)
      {-33.9f, 151.2f, 40.7f, -74.0f, 0x1.368562p+13f},           // 9936.67285 (9936.673346)
      {89.9f, 10, -89.9f, -170, 0x1.84a752p+13f},                 // 12436.915 (12436.915909)
  };
  for (const auto& c : cases)
    EXPECT_EQ(Great_Circle_Miles(c.lat1, c.lon1, c.lat2, c.lon2), c.miles)
        << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
}

TEST(GreatCircle, OneDegreeOfArcIsDegreesToMilesOfOne) {
  const float one_degree = Degrees_To_Miles(1);
  EXPECT_NEAR(Great_Circle_Miles(0, 0, 0, 1), one_degree, 1e-3f);
  EXPECT_NEAR(Great_Circle_Miles(35, -78, 36, -78), one_degree, 1e-3f);
  // Swapping the positions only exchanges factors of commutative products, so equality is exact.
  EXPECT_EQ(Great_Circle_Miles(35, -78, 36, -78), Great_Circle_Miles(36, -78, 35, -78));
}

// Guards the fault where identical positions ended in an ArcCos error (the rounded
// cosine reaches 1) or a spurious fraction of a foot (it lands just below 1).
TEST(GreatCircle, IdenticalPositionsAreZeroApart) {
  const float positions[][2] = {{0, 0}, {35.7339f, -78.7478f}, {-60, 120}, {89.5f, 0}, {90, 0}};
  for (const auto& p : positions)
    EXPECT_EQ(Great_Circle_Miles(p[0], p[1], p[0], p[1]), 0.0f) << p[0] << "," << p[1];
}

TEST(GreatCircle, ClampsTheCosineAtTheEndsOfTheArc) {
  // Distinct positions whose cosine still rounds to 1: no error, a zero arc.
  for (float latitude : {-60.0f, 89.5f}) {
    // The cosine of 1e-10 rounds to 1, which leaves sin² + cos² of the colatitude. The assertion
    // first proves that this sum reaches 1 for the chosen latitudes, so the zero arc below really
    // depends on the clamp.
    const double c = Latitude_To_Radians(latitude), dl = 1e-10f;
    ASSERT_GE(std::sin(c) * std::sin(c) * std::cos(dl) + std::cos(c) * std::cos(c), 1.0);
    EXPECT_EQ(Great_Circle_Miles_From_Radians(1e-10f, static_cast<float>(c), static_cast<float>(c)),
              0.0f);
  }
  // Antipodes: half the circumference within the accuracy the float angles allow.
  const float half = Degrees_To_Miles(180);
  // Near 12436.9 miles floats are about 0.00098 apart, so this tolerance leaves room for a single
  // float step.
  EXPECT_NEAR(Great_Circle_Miles(0, 0, 0, 180), half, 1e-3f);
  EXPECT_NEAR(Great_Circle_Miles(90, 0, -90, 0), half, 1e-3f);
  EXPECT_NEAR(Great_Circle_Miles(35, -78, -35, 102), half, 1e-3f);
  EXPECT_LE(Great_Circle_Miles(35, -78, -35, 102), half);
}

TEST(GreatCircle, NanAngleIsAnInvalidCall) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Error_Number_Of([&] { Great_Circle_Miles_From_Radians(nan, 1, 1); }), 5);
}

}  // namespace
}  // namespace morvek::detail
