// Navigation between readings: bearings, the four distance metrics, relative motion,
// ETE and VMG, to the bit where the arithmetic is fixed, with late-bound other positions.
// Bit-exact expectations are hexadecimal floats, with their decimal value beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geodesy/conversions.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/host_objects.hpp"
#include "readings/reading_peer.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using detail::Degrees_To_Miles;
using test::Error_Number_Of;
using test::Hold;
using test::Property_Bag;

// Degrees as miles, 60 * 6080.27 / 5280 = 69.0939773 to the degree, rounded to float.
constexpr float kOne_Degree = 0x1.14603cp+6f;    // 69.0939789
constexpr float kTwo_Degrees = 0x1.14603cp+7f;   // 138.187958
constexpr float kFive_Degrees = 0x1.59784ap+8f;  // 345.469879
constexpr float kHalf_Circle = 0x1.84a754p+13f;  // 12436.916, 180 degrees

// Speed and direction default to 0, so a test that gives just a position gets a reading at rest.
std::shared_ptr<GPS_Reading> At(float latitude, float longitude, float speed = 0,
                                float direction = 0) {
  auto r = GPS_Reading::Create();
  r->Set_Latitude(latitude);
  r->Set_Longitude(longitude);
  r->Set_Speed(speed);
  r->Set_Direction(direction);
  return r;
}

TEST(ReadingBearing, PlaneBearingsFromTheOrigin) {
  // Bearings run clockwise from north, so due west is 270 and not -90. The case 0,0 is the origin
  // itself: with no direction to take, the answer is 180, neither 0 nor an error.
  const struct {
    float lat, lon, expected;
  } cases[] = {{1, 0, 0},     {0, 1, 90},  {0, -1, 270}, {1, 1, 45},
               {-1, -1, 225}, {0, 0, 180}, {-1, 0, 180}};
  auto origin = At(0, 0);
  for (const auto& c : cases) {
    Variant a = Hold(At(c.lat, c.lon));
    EXPECT_EQ(origin->Bearing_To(a), c.expected) << c.lat << "," << c.lon;
  }
}

TEST(ReadingBearing, LongitudeIsNotScaledByLatitude) {
  // At 60 degrees north one degree east and one north is still 45 on the grid.
  Variant a = Hold(At(61, 11));
  // Both differences are one degree, which gives 45. Scaling the longitude by cos 60 = 0.5 would
  // give about 26.6 instead.
  EXPECT_EQ(At(60, 10)->Bearing_To(a), 45.0f);
}

TEST(ReadingDistance, MetricsFromTheStatedEdgeCases) {
  auto origin = At(0, 0);
  Variant one_one = Hold(At(1, 1));
  Variant three_four = Hold(At(3, 4));
  EXPECT_EQ(origin->Distance_To(one_one, Distance_NaiveCityBlock), kTwo_Degrees);
  EXPECT_EQ(origin->Distance_To(one_one, Distance_CityBlock), kTwo_Degrees);
  EXPECT_EQ(origin->Distance_To(three_four, Distance_NaiveEuclidean), kFive_Degrees);
  Variant sixty_two = Hold(At(60, 2));
  EXPECT_NEAR(At(60, 0)->Distance_To(sixty_two, Distance_CityBlock), kOne_Degree, 1e-4f);
}

TEST(ReadingDistance, CityBlockScalesByThisReadingsLatitudeOnly) {
  auto here = At(10, 0);
  Variant there = Hold(At(50, 3));
  // |dLon * cos(lat * pi / 180)| + |dLat| in double, rounded to float, then to miles:
  // 2967.89185 (|3 cos 10| + 40 = 42.9544233 degrees = 2967.89194 miles).
  EXPECT_EQ(here->Distance_To(there, Distance_CityBlock), 0x1.72fc8ap+11f);
  Variant back = Hold(here);
  EXPECT_NE(At(50, 3)->Distance_To(back, Distance_CityBlock),
            here->Distance_To(there, Distance_CityBlock));
}

TEST(ReadingDistance, NaiveEuclideanToTheBit) {
  Variant a = Hold(At(0.3f, -0.7f));
  // The root of the float differences' squares, then miles: 63.7014999 (the root of
  // 0.2^2 + 0.9^2 = 0.921954446 degrees = 63.7014995 miles).
  EXPECT_EQ(At(0.1f, 0.2f)->Distance_To(a, Distance_NaiveEuclidean), 0x1.fd9cacp+5f);
}

TEST(ReadingDistance, GreatCircleOneDegreeAndDefaultMetric) {
  Variant east = Hold(At(0, 1));
  Variant north = Hold(At(36, -78));
  EXPECT_NEAR(At(0, 0)->Distance_To(east), kOne_Degree, 1e-3f);
  EXPECT_NEAR(At(35, -78)->Distance_To(north, Distance_GreatCircle), kOne_Degree, 1e-3f);
  EXPECT_EQ(At(35, -78)->Distance_To(north), 0x1.146052p+6f);  // the great circle's 69.0940628
}

// Guards the fault where two identical positions raised division by zero instead of 0.
TEST(ReadingDistance, GreatCircleOfIdenticalAndAntipodalPositions) {
  auto here = At(35.7339f, -78.7478f);
  Variant same = Hold(At(35.7339f, -78.7478f));
  EXPECT_EQ(here->Distance_To(same), 0.0f);
  Variant self = Hold(here);
  EXPECT_EQ(here->Distance_To(self), 0.0f);
  Variant antipode = Hold(At(0, 180));
  // Half the circumference, within what the float angles resolve near the antipode.
  EXPECT_NEAR(At(0, 0)->Distance_To(antipode), kHalf_Circle, 1e-3f);
}

TEST(ReadingDistance, InvalidMetricRaisesTheLibraryError) {
  Variant a = Hold(At(1, 1));
  // Zero is refused like the others; it does not stand for the default great circle.
  for (std::int32_t metric : {0, 5, -1}) {
    try {
      At(0, 0)->Distance_To(a, metric);
      // Without this line a call that throws nothing would skip the catch block and the test would
      // pass.
      ADD_FAILURE() << "metric " << metric << " accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), -2147220991);
      EXPECT_EQ(e.Source(), "GPS_Reading Object");
      EXPECT_EQ(e.Description(), "An Invalid Metric Type was specified");
    }
  }
}

TEST(ReadingDistance, VariantArithmeticWithHostValues) {
  // A host that answers Doubles: the difference is formed in double, then rounded:
  // 13.8187952. Formed in float it would be 0x1.ba3396p+3 (13.8187971).
  auto here = At(0.1f, 0.0f);
  Variant a = Hold(Property_Bag::Position(Variant(0.3), Variant(0.0)));
  EXPECT_EQ(here->Distance_To(a, Distance_NaiveCityBlock), 0x1.ba3392p+3f);
  // Text values convert as numbers.
  Variant text = Hold(Property_Bag::Position(Variant("1"), Variant("1")));
  EXPECT_EQ(At(0, 0)->Distance_To(text, Distance_NaiveCityBlock), kTwo_Degrees);
}

TEST(ReadingDistance, FaultsAndMissingMembersAreErrors) {
  const float big = std::numeric_limits<float>::max();
  Variant far = Hold(At(big, 0));
  // The difference overflows the float before any metric runs.
  Variant neg = Hold(At(-big, 0));
  EXPECT_EQ(Error_Number_Of([&] { At(big, 0)->Distance_To(neg, Distance_NaiveCityBlock); }), 6);
  // From latitude 0 the difference is the largest float itself and still fits. The overflow comes
  // later, when the conversion multiplies it by about 69 miles per degree.
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->Distance_To(far, Distance_NaiveCityBlock); }), 6);
  Variant only_latitude = Hold(Property_Bag::Make({{"Latitude", Variant(1.0f)}}));
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->Distance_To(only_latitude); }), 438);
  Variant null_latitude = Hold(Property_Bag::Position(Variant::Null(), Variant(0.0f)));
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->Bearing_To(null_latitude); }), 94);
}

TEST(ReadingDistance, HostPositionObjectServesForBearingAndDistanceOnly) {
  auto here = At(0, 0, 5, 90);
  auto place = Property_Bag::Position(Variant(1.0f), Variant(1.0f));
  Variant a = Hold(place);
  EXPECT_EQ(here->Bearing_To(a), 45.0f);
  EXPECT_EQ(here->Distance_To(a, Distance_NaiveCityBlock), kTwo_Degrees);
  EXPECT_NEAR(here->Distance_To(a), 97.7f, 0.1f);
  float s = 0, d = 0;
  EXPECT_EQ(Error_Number_Of([&] { here->VMG(a); }), 438);
  EXPECT_EQ(Error_Number_Of([&] { here->Relative_Velocity(a, s, d); }), 438);
  EXPECT_EQ(Error_Number_Of([&] { here->ETE(a); }), 438);  // reads Speed
}

TEST(ReadingDistance, ReadsTheOtherPositionEachTimeAStepNeedsIt) {
  auto bag = Property_Bag::Position(Variant(1.0f), Variant(2.0f));
  Variant a = Hold(bag);
  At(0, 0)->Distance_To(a, Distance_GreatCircle);
  // Both coordinates are fetched twice, the second pair in the opposite order. Keeping them in
  // locals would give the same miles for this object but change what a host sees, and this
  // comparison would fail.
  EXPECT_EQ(bag->Log(), (std::vector<std::string>{"get Latitude", "get Longitude", "get Longitude",
                                                  "get Latitude"}));
}

TEST(ReadingRelativeMotion, StationaryObserverAndTargetMovingEast) {
  auto observer = At(0, 0);
  Variant target = Hold(At(0, 1, 10, 90));
  // Starting at -1 makes the expected 0 prove that the value was written.
  float lat_rate = -1, lon_rate = -1;
  observer->Relative_Motion_Components(target, lat_rate, lon_rate);
  EXPECT_EQ(lat_rate, 0.0f);
  EXPECT_EQ(lon_rate, 10.0f);
  float speed = 0, direction = 0;
  observer->Relative_Velocity(target, speed, direction);
  EXPECT_EQ(speed, 10.0f);
  EXPECT_EQ(direction, 90.0f);
  // The bearing and the relative direction are both 90, so the result is 10 * cos 0 = 10.
  EXPECT_EQ(observer->VMG(target), 10.0f);  // moving away along the line of sight
}

// Each component is A's part minus this reading's, speed times the sine (north) or cosine
// (east) of L(d) = (90 - d) * pi / 180, the angles rounded to float and the trigonometry
// in double; the velocity is the root of their squares and the direction they point to.
TEST(ReadingRelativeMotion, ComponentsToTheBit) {
  const struct {
    float speed, dir, a_speed, a_dir;
    float lat_rate, lon_rate, rel_speed, rel_direction;
  } cases[] = {
      // -9.06422615, -13.9795818, 16.6609993, 237.041016
      {12.5f, 33.3f, 7.25f, 281.0f, -0x1.220e24p+3f, -0x1.bf58bcp+3f, 0x1.0a9374p+4f, 0x1.da15p+7f},
      // 2.12132049, 2.12132025 (3 / sqrt 2 = 2.12132034), 3, 44.9999962
      {0, 0, 3, 45, 0x1.0f876ep+1f, 0x1.0f876cp+1f, 3.0f, 0x1.67fffep+5f},
      {5, 180, 5, 0, 10.0f, 0.0f, 10.0f, 0.0f},
      // 0.966006517, -1.64278793, 1.90575993, 300.456757
      {1, 400, 2, -30, 0x1.ee9868p-1f, -0x1.a48dcp+0f, 0x1.e7dfe2p+0f, 0x1.2c74eep+8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    auto me = At(0, 0, c.speed, c.dir);
    Variant a = Hold(At(1, 1, c.a_speed, c.a_dir));
    float lat_rate = 0, lon_rate = 0;
    me->Relative_Motion_Components(a, lat_rate, lon_rate);
    EXPECT_EQ(lat_rate, c.lat_rate);
    EXPECT_EQ(lon_rate, c.lon_rate);
    float speed = 0, direction = 0;
    me->Relative_Velocity(a, speed, direction);
    EXPECT_EQ(speed, c.rel_speed);
    EXPECT_EQ(direction, c.rel_direction);
  }
}

TEST(ReadingRelativeMotion, ReadsDirectionBeforeSpeedForEachComponent) {
  auto bag = Property_Bag::Make({{"Direction", Variant(90.0f)}, {"Speed", Variant(10.0f)}});
  Variant a = Hold(bag);
  float lat_rate = 0, lon_rate = 0;
  At(0, 0)->Relative_Motion_Components(a, lat_rate, lon_rate);
  // The northward component reads both values, then the eastward one reads them again. The next
  // test counts on this order.
  EXPECT_EQ(bag->Log(),
            (std::vector<std::string>{"get Direction", "get Speed", "get Direction", "get Speed"}));
}

TEST(ReadingRelativeMotion, FailureKeepsTheComponentAlreadyWritten) {
  auto bag = Property_Bag::Make({{"Direction", Variant(90.0f)}, {"Speed", Variant(10.0f)}});
  bag->Fail_After_Reads(2);  // the second component's first read fails
  Variant a = Hold(bag);
  float lat_rate = -1, lon_rate = -1;
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->Relative_Motion_Components(a, lat_rate, lon_rate); }),
            5);
  // Two reads suffice for the northward rate, 10 * sin 0 = 0, which is stored before the third
  // read fails. The eastward output keeps its -1, so a caller can be left with one new and one old
  // value.
  EXPECT_EQ(lat_rate, 0.0f);
  EXPECT_EQ(lon_rate, -1.0f);
}

TEST(ReadingVmg, ClosingIsNegativeAndMatchesTheSteps) {
  auto observer = At(0, 0);
  Variant closing = Hold(At(0, 1, 10, 270));  // east of us, heading west
  // The float pi leaves a trace of northward motion, so only nearly -10.
  EXPECT_NEAR(observer->VMG(closing), -10.0f, 1e-5f);
  // The relative speed times the cosine of the angle between the bearing and the relative
  // direction (as float radians, the cosine in double): -2.38746452.
  auto me = At(1, 2, 4, 30);
  Variant a = Hold(At(3, -1, 9, 200));
  EXPECT_EQ(me->VMG(a), -0x1.31987p+1f);
}

TEST(ReadingEte, RendezvousEdgeCases) {
  Variant still = Hold(At(1, 1));
  EXPECT_EQ(At(0, 0)->ETE(still), 100000);
  EXPECT_EQ(At(0, 0)->ETE(still, Time_Rendezvous, Distance_NaiveCityBlock), 100000);
  // 138.187958 miles at 60 miles an hour: 8291 seconds (8291.28).
  EXPECT_EQ(At(0, 0, 60)->ETE(still, Time_Rendezvous, Distance_NaiveCityBlock), 8291);
  // Speeds add as magnitudes whatever the directions.
  Variant mover = Hold(At(1, 1, 20, 180));
  EXPECT_EQ(At(0, 0, 40, 0)->ETE(mover, Time_Rendezvous, Distance_NaiveCityBlock), 8291);
}

TEST(ReadingEte, RoundsHalvesToEven) {
  // Distances chosen so that d / 3600 * 3600 is exactly x.5.
  const struct {
    float latitude, miles;
    std::int32_t seconds;
  } cases[] = {{0.0072365207597613335f, 0.5f, 0},
               {0.03618260473012924f, 2.5f, 3},  // 2.5000000000000004 rounds up
               {0.05065564438700676f, 3.5f, 4},
               {0.06512868404388428f, 4.5f, 4}};
  for (const auto& c : cases) {
    // The latitudes must convert to exactly these miles. If the conversion changed, the halves
    // would no longer be halves and the rounding check would lose its meaning.
    ASSERT_EQ(Degrees_To_Miles(c.latitude), c.miles);
    Variant a = Hold(At(c.latitude, 0));
    // At 3600 miles per hour one mile takes one second, so the miles are the seconds before
    // rounding: 0.5 goes to 0 and 3.5 to 4.
    EXPECT_EQ(At(0, 0, 3600)->ETE(a, Time_Rendezvous, Distance_NaiveCityBlock), c.seconds)
        << c.miles;
  }
}

TEST(ReadingEte, AnalyticMetrics) {
  // 195.4273 miles apart (2 * sqrt 2 degrees); the components are 10 (north) and about 0
  // (east), taken as degrees an hour and turned into miles.
  auto me = At(0, 0, 3, 180);
  Variant a = Hold(At(2, 2, 7, 0));
  // The larger component, 10 degrees (690.94 miles) an hour: 1018 seconds.
  EXPECT_EQ(me->ETE(a, Time_AnalyticMax, Distance_NaiveEuclidean), 1018);
  // Their mean, 5 degrees an hour: 2036 seconds.
  EXPECT_EQ(me->ETE(a, Time_AnalyticAvg, Distance_NaiveEuclidean), 2036);
  // The relative metric uses the closing speed, minus VMG: the target moves away, so never.
  EXPECT_EQ(me->ETE(a, Time_Relative, Distance_NaiveEuclidean), 100000);
}

TEST(ReadingEte, RelativeMetricForApproachingAndReceding) {
  auto observer = At(0, 0);
  Variant approaching = Hold(At(0, 1, 10, 270));
  const double closing = -observer->VMG(approaching);
  ASSERT_NEAR(closing, 10.0, 1e-5);
  // One degree of great circle (69.0939713 miles) at 10 miles an hour: 24874 seconds.
  EXPECT_EQ(observer->ETE(approaching, Time_Relative), 24874);
  Variant receding = Hold(At(0, 1, 10, 90));
  EXPECT_EQ(observer->ETE(receding, Time_Relative), 100000);
}

TEST(ReadingEte, MetricErrorsComeAfterTheDistance) {
  Variant a = Hold(At(1, 1));
  // Both readings are at rest, yet the answer is the metric error and not 100000.
  for (std::int32_t metric : {0, 5})
    EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->ETE(a, metric); }), error_number::Invalid_Metric);
  // The distance runs first: its missing member beats the invalid time metric.
  Variant no_longitude = Hold(Property_Bag::Make({{"Latitude", Variant(1.0f)}}));
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->ETE(no_longitude, 5); }), 438);
  // An invalid distance metric is reported even with a valid time metric.
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->ETE(a, Time_Rendezvous, 9); }),
            error_number::Invalid_Metric);
}

TEST(ReadingEte, SecondsBeyondALongOverflow) {
  Variant a = Hold(At(80, 80));
  // Thousands of miles at 1e-30 miles per hour come to more than 1e37 seconds, far beyond a 32-bit
  // integer.
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0, 1e-30f)->ETE(a); }), 6);
  // A reading refuses a NaN speed; a host's own object may still answer one.
  Variant nan_speed = Hold(Property_Bag::Make({{"Latitude", Variant(80.0f)},
                                               {"Longitude", Variant(80.0f)},
                                               {"Speed", Variant(std::nanf(""))}}));
  // Converting a NaN to an integer is undefined in C++, so it has to end in the overflow error
  // before the cast.
  EXPECT_EQ(Error_Number_Of([&] { At(0, 0)->ETE(nan_speed); }), 6);
}

TEST(ReadingNavigation, ChangesNeitherReading) {
  auto me = At(0, 0, 5, 10);
  auto other = At(1, 1, 6, 20);
  // The setters in At mark a reading as changed, so both marks are cleared before the calls under
  // test.
  detail::Reading_Peer::Clear_Changed(*me);
  detail::Reading_Peer::Clear_Changed(*other);
  Variant a = Hold(other);
  float x = 0, y = 0;
  me->Bearing_To(a);
  me->Distance_To(a, Distance_CityBlock);
  me->Relative_Velocity(a, x, y);
  me->ETE(a, Time_AnalyticMax);
  me->VMG(a);
  EXPECT_FALSE(me->Changed());
  EXPECT_FALSE(other->Changed());
}

}  // namespace
}  // namespace morvek
