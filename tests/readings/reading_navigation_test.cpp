// Navigation between readings: bearings, the four distance metrics, relative motion,
// ETE and VMG, to the bit where the arithmetic is fixed, with late-bound other positions.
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

// The single-precision value of pi, widened to double. The expected values need it because the
// comparisons to the bit would fail with a closer pi. Half of it slightly overshoots a right
// angle, so the cosine of 90 degrees comes out near -4.4e-8 instead of 0.
constexpr double kPi32 = 3.1415927410125732;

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
  // The sum |1| + |1| is 2 degrees. The scaled city block below must agree exactly, because this
  // reading is on the equator and cos 0 is 1.
  EXPECT_EQ(origin->Distance_To(one_one, Distance_NaiveCityBlock), Degrees_To_Miles(2));
  EXPECT_EQ(origin->Distance_To(one_one, Distance_CityBlock), Degrees_To_Miles(2));
  EXPECT_EQ(origin->Distance_To(three_four, Distance_NaiveEuclidean), Degrees_To_Miles(5));
  Variant sixty_two = Hold(At(60, 2));
  // Two degrees of longitude shrink to one at cos 60 = 0.5. The rounded pi puts that cosine
  // slightly off 0.5, hence the tolerance.
  EXPECT_NEAR(At(60, 0)->Distance_To(sixty_two, Distance_CityBlock), Degrees_To_Miles(1), 1e-4f);
}

TEST(ReadingDistance, CityBlockScalesByThisReadingsLatitudeOnly) {
  auto here = At(10, 0);
  Variant there = Hold(At(50, 3));
  // |dLon * cos(lat * pi / 180)| + |dLat| in double, rounded to float, then to miles.
  const double sum = std::fabs(3.0f * std::cos(10.0f * kPi32 / 180)) + 40.0;
  // The longitude part is 3 * cos 10, about 2.954, so the sum is about 42.954 degrees.
  EXPECT_EQ(here->Distance_To(there, Distance_CityBlock),
            Degrees_To_Miles(static_cast<float>(sum)));
  Variant back = Hold(here);
  // Seen from latitude 50 the same pair gives 3 * cos 50 + 40, about 41.928 degrees. The metric is
  // not symmetric, so swapping the two readings changes the result.
  EXPECT_NE(At(50, 3)->Distance_To(back, Distance_CityBlock),
            here->Distance_To(there, Distance_CityBlock));
}

TEST(ReadingDistance, NaiveEuclideanToTheBit) {
  Variant a = Hold(At(0.3f, -0.7f));
  // The subtractions happen in float and are widened afterwards. Widening the operands first would
  // give other low bits and break the exact comparison.
  const double lat = 0.3f - 0.1f, lon = -0.7f - 0.2f;  // float differences
  const float root = static_cast<float>(std::sqrt(lat * lat + lon * lon));
  EXPECT_EQ(At(0.1f, 0.2f)->Distance_To(a, Distance_NaiveEuclidean), Degrees_To_Miles(root));
}

TEST(ReadingDistance, GreatCircleOneDegreeAndDefaultMetric) {
  const float one = Degrees_To_Miles(1);
  Variant east = Hold(At(0, 1));
  Variant north = Hold(At(36, -78));
  EXPECT_NEAR(At(0, 0)->Distance_To(east), one, 1e-3f);
  EXPECT_NEAR(At(35, -78)->Distance_To(north, Distance_GreatCircle), one, 1e-3f);
  // Leaving the metric off must select the great circle, so the result equals the helper's to the
  // bit.
  EXPECT_EQ(At(35, -78)->Distance_To(north), detail::Great_Circle_Miles(35, -78, 36, -78));
}

// Guards the fault where two identical positions raised division by zero instead of 0.
TEST(ReadingDistance, GreatCircleOfIdenticalAndAntipodalPositions) {
  auto here = At(35.7339f, -78.7478f);
  Variant same = Hold(At(35.7339f, -78.7478f));
  EXPECT_EQ(here->Distance_To(same), 0.0f);
  // The reading also serves as its own other position, a separate case from two objects with equal
  // values.
  Variant self = Hold(here);
  EXPECT_EQ(here->Distance_To(self), 0.0f);
  Variant antipode = Hold(At(0, 180));
  // Half the circumference, within what the float angles resolve near the antipode.
  EXPECT_NEAR(At(0, 0)->Distance_To(antipode), Degrees_To_Miles(180), 1e-3f);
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
  // A host that answers Doubles: the difference is formed in double, then rounded.
  auto here = At(0.1f, 0.0f);
  Variant a = Hold(Property_Bag::Position(Variant(0.3), Variant(0.0)));
  // 0.1f widens to about 0.1000000015, so the double difference is about 0.1999999985 before it is
  // rounded. Turning 0.3 into a float first would lead to a different float.
  const float by_double = static_cast<float>(0.3 - static_cast<double>(0.1f));
  ASSERT_NE(by_double, 0.3f - 0.1f);  // the case tells the two arithmetics apart
  EXPECT_EQ(here->Distance_To(a, Distance_NaiveCityBlock), Degrees_To_Miles(by_double));
  // Text values convert as numbers.
  Variant text = Hold(Property_Bag::Position(Variant("1"), Variant("1")));
  EXPECT_EQ(At(0, 0)->Distance_To(text, Distance_NaiveCityBlock), Degrees_To_Miles(2));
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
  // The host object below answers Latitude and Longitude and nothing else. Bearing and distance
  // need no more, while the motion methods ask for Speed or Direction and end in error 438.
  auto here = At(0, 0, 5, 90);
  auto place = Property_Bag::Position(Variant(1.0f), Variant(1.0f));
  Variant a = Hold(place);
  EXPECT_EQ(here->Bearing_To(a), 45.0f);
  EXPECT_EQ(here->Distance_To(a, Distance_NaiveCityBlock), Degrees_To_Miles(2));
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

// Reference: A's part minus this reading's, with L(d) = (90 - d) * pi / 180 as float.
float Rate_Reference(float a_speed, float a_dir, float speed, float dir, bool north) {
  // The angles are rounded to float; the trigonometry runs in double.
  const double la = static_cast<float>((90.0 - a_dir) * kPi32 / 180);
  const double lt = static_cast<float>((90.0 - dir) * kPi32 / 180);
  // Subtracting from 90 turns a compass course into an angle from east, so the sine is the
  // northward part and the cosine the eastward one. Course 90 becomes angle 0: sine 0, cosine 1,
  // all of the speed eastward.
  const double ta = north ? std::sin(la) : std::cos(la);
  const double tt = north ? std::sin(lt) : std::cos(lt);
  // Both products and their difference stay in double and are rounded once at the end. Rounding
  // each product would change the last bit in some cases.
  return static_cast<float>(static_cast<double>(a_speed) * ta - static_cast<double>(speed) * tt);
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

TEST(ReadingRelativeMotion, ComponentsToTheBit) {
  const struct {
    // The rows cover a general case, an observer at rest, two opposite courses (5 north minus 5
    // south makes 10 north) and courses outside 0 to 360.
    float speed, dir, a_speed, a_dir;
  } cases[] = {{12.5f, 33.3f, 7.25f, 281.0f}, {0, 0, 3, 45}, {5, 180, 5, 0}, {1, 400, 2, -30}};
  for (const auto& c : cases) {
    auto me = At(0, 0, c.speed, c.dir);
    Variant a = Hold(At(1, 1, c.a_speed, c.a_dir));
    float lat_rate = 0, lon_rate = 0;
    me->Relative_Motion_Components(a, lat_rate, lon_rate);
    EXPECT_EQ(lat_rate, Rate_Reference(c.a_speed, c.a_dir, c.speed, c.dir, true));
    EXPECT_EQ(lon_rate, Rate_Reference(c.a_speed, c.a_dir, c.speed, c.dir, false));
    float speed = 0, direction = 0;
    me->Relative_Velocity(a, speed, direction);
    // The relative speed comes from the components after their rounding to float, so the reference
    // widens those same floats before squaring.
    const double lo = lon_rate, la = lat_rate;
    EXPECT_EQ(speed, static_cast<float>(std::sqrt(lo * lo + la * la)));
    EXPECT_EQ(direction, detail::Direction_From_Components(lat_rate, lon_rate));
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
  auto me = At(1, 2, 4, 30);
  Variant a = Hold(At(3, -1, 9, 200));
  float speed = 0, direction = 0;
  me->Relative_Velocity(a, speed, direction);
  const float bearing = me->Bearing_To(a);
  // The difference of the angles is rounded to float, and so is its value in radians; just the
  // cosine and the product run in double. Leaving out either rounding may change the last bit.
  const float angle = static_cast<float>(static_cast<float>(bearing - direction) * kPi32 / 180);
  EXPECT_EQ(me->VMG(a), static_cast<float>(speed * std::cos(static_cast<double>(angle))));
}

TEST(ReadingEte, RendezvousEdgeCases) {
  Variant still = Hold(At(1, 1));
  // With a combined speed of 0 there is no arrival, and 100000 is returned in place of a division
  // by zero.
  EXPECT_EQ(At(0, 0)->ETE(still), 100000);
  EXPECT_EQ(At(0, 0)->ETE(still, Time_Rendezvous, Distance_NaiveCityBlock), 100000);
  // Miles divided by miles per hour, times 3600: about 138.19 miles at 60 gives about 8291
  // seconds.
  const double expected = std::nearbyint(Degrees_To_Miles(2) / 60.0 * 60 * 60);
  EXPECT_EQ(At(0, 0, 60)->ETE(still, Time_Rendezvous, Distance_NaiveCityBlock),
            static_cast<std::int32_t>(expected));
  // Speeds add as magnitudes whatever the directions.
  Variant mover = Hold(At(1, 1, 20, 180));
  EXPECT_EQ(At(0, 0, 40, 0)->ETE(mover, Time_Rendezvous, Distance_NaiveCityBlock),
            static_cast<std::int32_t>(expected));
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
  auto me = At(0, 0, 3, 180);
  // The observer goes south at 3 and the target north at 7, so the northward rate is 10 and the
  // eastward one almost 0. The target draws away, so the closing speed is negative and the
  // relative metric gives 100000.
  Variant a = Hold(At(2, 2, 7, 0));
  float lat_rate = 0, lon_rate = 0;
  me->Relative_Motion_Components(a, lat_rate, lon_rate);
  const float d = me->Distance_To(a, Distance_NaiveEuclidean);
  auto seconds = [&](float s) {
    return s <= 0 ? 100000
                  : static_cast<std::int32_t>(std::nearbyint(d / static_cast<double>(s) * 60 * 60));
  };
  // The rates are compared with their signs, not by size, and the larger one is converted from
  // degrees to miles.
  const float max_rate = lat_rate > lon_rate ? lat_rate : lon_rate;
  EXPECT_EQ(me->ETE(a, Time_AnalyticMax, Distance_NaiveEuclidean),
            seconds(Degrees_To_Miles(max_rate)));
  const float mean = static_cast<float>((static_cast<double>(lat_rate) + lon_rate) / 2);
  EXPECT_EQ(me->ETE(a, Time_AnalyticAvg, Distance_NaiveEuclidean), seconds(Degrees_To_Miles(mean)));
  // The relative metric uses the closing speed, minus VMG.
  EXPECT_EQ(me->ETE(a, Time_Relative, Distance_NaiveEuclidean), seconds(-me->VMG(a)));
}

TEST(ReadingEte, RelativeMetricForApproachingAndReceding) {
  auto observer = At(0, 0);
  Variant approaching = Hold(At(0, 1, 10, 270));
  const float d = observer->Distance_To(approaching);
  const double closing = -observer->VMG(approaching);
  ASSERT_NEAR(closing, 10.0, 1e-5);
  EXPECT_EQ(observer->ETE(approaching, Time_Relative),
            static_cast<std::int32_t>(std::nearbyint(d / closing * 60 * 60)));
  Variant receding = Hold(At(0, 1, 10, 90));
  // Here VMG is +10, so the closing speed is -10 and the time is the 100000 of a target that is
  // not reached.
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
