// Geodesics on WGS84 against GeographicLib's own GeodSolve (geographiclib-tools 2.1.2,
// `GeodSolve -i -p 9` and `GeodSolve -p 9`), including antipodal and near-pole pairs.
// Tolerances: 1 micrometre for lengths, 1e-9 degrees for angles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/member_table.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geodesy.hpp"
#include "morvek/gps_reading.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using namespace geodesy;

// This bound is also applied to miles below, where 1e-6 of a mile is about 1.6 mm.
constexpr double kMetres = 1e-6;
// At the equator 1e-9 degrees is about 0.1 mm on the ground, so the angle checks are looser than
// the length checks.
constexpr double kDegrees = 1e-9;

// GeodSolve prints azimuths in (-180, 180]; the library gives compass directions [0, 360).
double Compass(double azimuth) { return azimuth < 0 ? azimuth + 360 : azimuth; }

// Rows fill the fields by position, so the order here must match the table. The azimuths stay
// signed as printed and go through Compass only when compared.
struct Inverse_Case {
  const char* what;
  double lat1, lon1, lat2, lon2;
  double azi1, azi2, metres;  // as GeodSolve -i prints them
};

// Antipodes on the equator are joined over the pole, because the flattened meridian (20003931 m)
// is shorter than half the equator (about 20037508 m). Coincident points have no direction of
// their own; the table pins 180 at both ends.
const Inverse_Case kInverse[] = {
    {"Raleigh to Greensboro", 35.7796, -78.6382, 36.0726, -79.792, -72.32276555815203,
     -72.99976495196424, 109084.174526859},
    {"antipodal on the equator", 0, 0, 0, 180, 0.0, 180.0, 20003931.458625447},
    {"nearly antipodal", 0.5, 0, -0.5, 179.7, 29.83001097345066, 150.16998902654933,
     19995624.889961265},
    {"nearly antipodal on the equator", 0, 0, 0.5, 179.5, 25.67187286829188, 154.32708546994161,
     19936288.578965314},
    {"over the north pole", 89.9, 0, 89.9, 180, 0.0, 180.0, 22338.795682520},
    {"near both poles", 89.99999, 10, -89.99999, -170, 0.0, 180.0, 20003931.458625447},
    {"pole to pole", 90, 0, -90, 0, 180.0, 180.0, 20003931.458625447},
    {"across the antimeridian", 10, 179.9, 10, -179.9, 89.98263516502109, 90.01736483497891,
     21927.872477937},
    {"Sydney to London", -33.8688, 151.2093, 51.4700, -0.4543, -40.55569739934204,
     -120.02827703199398, 17011038.364536177},
    {"coincident", 40, -75, 40, -75, 180.0, 180.0, 0.0},
    {"one degree of the equator", 0, 0, 0, 1, 90.0, 90.0, 111319.490793274},
    {"a centimetre", 60, 24.9, 60.0000001, 24.9000001, 26.60365295969657, 26.60365304629912,
     0.012460473},
    {"southern ocean across 180", -45, 170, -45.5, -171, 98.89162030679262, 85.33631555185876,
     1489115.311984022},
};

TEST(Geodesic_Inverse, Matches_GeodSolve) {
  for (const Inverse_Case& c : kInverse) {
    SCOPED_TRACE(c.what);
    const Geodesic_Leg leg = Geodesic_Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_NEAR(leg.metres, c.metres, kMetres);
    // The first row expects -72.3228 + 360 = 287.6772. The comparison does not wrap, so where 0 is
    // expected a result just under 360 would fail.
    EXPECT_NEAR(leg.azimuth_1, Compass(c.azi1), kDegrees);
    EXPECT_NEAR(leg.azimuth_2, Compass(c.azi2), kDegrees);
    EXPECT_NEAR(Geodesic_Miles(c.lat1, c.lon1, c.lat2, c.lon2), c.metres / 1609.344, kMetres);
  }
}

// The first four numbers are the input and the last three the expected end. The azimuth given is
// already a compass direction; only azi2 is signed.
struct Direct_Case {
  const char* what;
  double lat, lon, azimuth, metres;
  double lat2, lon2, azi2;  // as GeodSolve prints them
};

// The equator row travels the length of half a meridian, 20003931.4586 m, which at 111319.49 m to
// the degree ends at 179.698, short of the antipode.
const Direct_Case kDirect[] = {
    {"Raleigh west", 35.7796, -78.6382, 287.5, 109400, 36.07051431342496, -79.79644546419175,
     -73.17959081178586},
    {"half round the equator", 0, 0, 90, 20003931.4586, -0.0, 179.69837371739692, 90.0},
    {"over the pole", 89.9, 0, 0, 50000, 89.65234825431592, 180.0, 180.0},
    {"south-east across 180", -45, 170, 135, 1000000, -50.94942156771945, -179.92712436221095,
     127.49860326522365},
    {"east across 180", 10, 179.9, 90, 30000, 9.99988753766215, -179.82637571023946,
     90.04751418297529},
};

TEST(Geodesic_Direct, Matches_GeodSolve) {
  for (const Direct_Case& c : kDirect) {
    SCOPED_TRACE(c.what);
    const Geodesic_End end = Geodesic_Direct(c.lat, c.lon, c.azimuth, c.metres);
    EXPECT_NEAR(end.latitude, c.lat2, kDegrees);
    // 180 and -180 are one meridian; the library gives [-180, 180).
    EXPECT_NEAR(std::remainder(end.longitude - c.lon2, 360.0), 0.0, kDegrees);
    // The wrapped difference above accepts 180 and -180 alike, so these two checks pin the
    // half-open range. The row over the pole lists 180.0, which the library has to return as -180.
    EXPECT_GE(end.longitude, -180.0);
    EXPECT_LT(end.longitude, 180.0);
    EXPECT_NEAR(end.azimuth, Compass(c.azi2), kDegrees);
  }
}

TEST(Geodesic_Polygon_Area, Is_The_Smaller_Part_Either_Way_Round) {
  // GeographicLib's Planimeter gives 12308778361.469 m^2 and 443770.917 m for this square.
  const std::vector<Geodesic_Position> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // The same corners clockwise. A signed area would change sign here, or turn into the rest of the
  // Earth.
  const std::vector<Geodesic_Position> reversed(square.rbegin(), square.rend());
  for (const auto* ring : {&square, &reversed}) {
    const Geodesic_Area_Result r = Geodesic_Polygon_Area(*ring);
    EXPECT_NEAR(r.square_metres, 12308778361.469, 1e-3);
    // The ring does not repeat its first corner, yet this perimeter counts all four sides, so the
    // closing edge from the last corner is implied.
    EXPECT_NEAR(r.perimeter_metres, 443770.917248302, 1e-6);
  }
  // Around the north pole at 80 degrees: the cap, not the rest of the Earth.
  const std::vector<Geodesic_Position> cap{{80, 0}, {80, 90}, {80, 180}, {80, -90}};
  // The sides are geodesics that bend towards the pole, so the area is well below that inside the
  // 80 degree parallel. The tolerance is about 0.004 percent, enough to tell the cap from its
  // complement.
  EXPECT_NEAR(Geodesic_Polygon_Area(cap).square_metres, 2.50727e12, 1e8);
  // An empty ring is no error; it has zero area.
  EXPECT_EQ(Geodesic_Polygon_Area({}).square_metres, 0);
}

TEST(Geodesy, Refuses_Positions_That_Are_None) {
  using test::Error_Number_Of;
  EXPECT_EQ(Error_Number_Of([] { Geodesic_Inverse(90.0001, 0, 0, 0); }), 5);
  EXPECT_EQ(Error_Number_Of([] { Geodesic_Inverse(0, NAN, 0, 0); }), 5);
  EXPECT_EQ(Error_Number_Of([] { Geodesic_Direct(0, 0, INFINITY, 10); }), 5);
  EXPECT_EQ(Error_Number_Of([] { Geodesic_Direct(0, 0, 0, NAN); }), 5);
  // Only the middle corner is out of range, so checking just the first or last would miss it.
  const std::vector<Geodesic_Position> bad{{0, 0}, {-91, 1}, {1, 1}};
  EXPECT_EQ(Error_Number_Of([&] { Geodesic_Polygon_Area(bad); }), 5);
}

// The by-name members of readings and points: beside Distance_To, which keeps its number.
TEST(Geodesic_Members, Readings_And_Points_Measure_On_The_Ellipsoid) {
  auto reading = GPS_Reading::Create();
  reading->Set_Latitude(0.0f);
  reading->Set_Longitude(0.0f);
  auto point = Geocoded_Point::Create();
  point->Set_Latitude(0.0f);
  point->Set_Longitude(1.0f);
  // Taken before the geodesic calls so that the same call can be compared exactly after them.
  const float sphere_miles = reading->Distance_To(0.0f, 1.0f);
  for (const Object_Ref& from : {Object_Ref(reading), Object_Ref(Geocoded_Point::Create())}) {
    // The cast is empty for the reading, so only the new point is set. Its longitude is left
    // alone, and the expected distance holds only if that starts at 0.
    if (auto p = from.As<Geocoded_Point>()) p->Set_Latitude(0.0f);
    EXPECT_NEAR(from.Call("Geodesic_Distance_To", {Variant(Object_Ref(point))}).To_Double(),
                111319.490793274, kMetres);
    EXPECT_NEAR(from.Call("Geodesic_Miles_To", {Variant(Object_Ref(point))}).To_Double(),
                111319.490793274 / 1609.344, kMetres);
    // The equator is itself a geodesic, so the course due east is 90 at both ends.
    EXPECT_NEAR(from.Call("Geodesic_Azimuth_To", {Variant(Object_Ref(point))}).To_Double(), 90,
                kDegrees);
    EXPECT_NEAR(from.Call("Geodesic_Final_Azimuth_To", {Variant(Object_Ref(point))}).To_Double(),
                90, kDegrees);
  }
  EXPECT_EQ(reading->Distance_To(0.0f, 1.0f), sphere_miles);
  // A destination: a new point, or the object given.
  Object_Ref east = Object_Ref(reading)
                        .Call("Geodesic_Destination", {Variant(90.0), Variant(111319.490793274)})
                        .To_Object();
  // A float near 1 is spaced about 1e-7 apart, too coarse for the 1e-9 tolerance used on doubles.
  EXPECT_NEAR(east.Get("Longitude").To_Double(), 1.0, 1e-6);  // a Single
  auto target = GPS_Reading::Create();
  // The origin is a point and the object to fill a reading, so the two kinds mix. From 0, 1 the
  // distance due south is one degree of latitude at the equator, ending at -1, 1.
  Object_Ref(point).Call("Geodesic_Destination",
                         {Variant(180.0), Variant(110574.388557), Variant(Object_Ref(target))});
  EXPECT_NEAR(target->Latitude(), -1.0, 1e-6);
  EXPECT_NEAR(target->Longitude(), 1.0, 1e-6);
  test::Expect_Error(438, [&] {
    // A set has no Latitude.
    Object_Ref(reading).Call("Geodesic_Distance_To", {Variant(Create_Object("Morvek.Collection"))});
  });
}

}  // namespace
}  // namespace morvek
