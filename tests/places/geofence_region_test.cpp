// Geofence regions: containment on a table of tricky regions (antimeridian, poles, holes,
// boundary points, edges that bulge off their parallel), GeoJSON in and out, and the
// errors of bad GeoJSON.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/error.hpp"
#include "morvek/geodesy.hpp"
#include "morvek/geofence_region.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

// Each call makes a new region, so no state passes between cases. Bad GeoJSON throws out of here,
// which is why the refusal test does its own loading.
std::shared_ptr<Geofence_Region> Region(const std::string& geojson) {
  auto r = Geofence_Region::Create();
  r->Load_From_GeoJSON(geojson);
  return r;
}

// Takes the whole array of rings, outer brackets included: the exterior first, then its holes.
std::string Polygon(const std::string& rings) {
  return R"({"type":"Polygon","coordinates":)" + rings + "}";
}

// Latitude comes first here, as in Contains, but GeoJSON positions are longitude first. A probe
// copied from a ring must have its numbers swapped.
struct Probe {
  double latitude, longitude;
  bool inside;
  const char* why;
};

struct Region_Case {
  const char* what;
  std::string geojson;
  std::vector<Probe> probes;
};

// The lune test uses this total: 15 of 360 degrees of longitude, pole to pole, is exactly a 24th
// of the surface.
const double kEarth = 5.10065621724e14;  // WGS84 surface, square metres

// Edges are geodesics, not lines of constant latitude, so the probes near a northern edge have
// narrow margins. On a sphere the middle of an edge on latitude 10 that spans 10 degrees of
// longitude lies at atan(tan 10 / cos 5), about 10.04; hence 10.03 is inside and 10.1 is outside.
// On the polar cap an edge spans 90 degrees, and atan(tan 80 / cos 45) gives 82.89, so 82.5 is
// outside although it is north of both vertices.
std::vector<Region_Case> Cases() {
  // A bare ring without the outer brackets, so that one case can use it alone and another can add
  // a hole after it.
  const std::string square = "[[0,0],[10,0],[10,10],[0,10],[0,0]]";
  return {
      {"a 10-degree square",
       Polygon("[" + square + "]"),
       {{5, 5, true, "the middle"},
        {0, 0, true, "a vertex is on the boundary"},
        {0, 5, true, "on the equator edge"},
        {-1e-7, 5, false, "just south of the equator edge"},
        {5, 10, true, "on the meridian edge"},
        {5, 10.0000001, false, "just east of the meridian edge"},
        {10.03, 5, true, "north of the parallel: the geodesic edge bulges poleward"},
        {10.1, 5, false, "beyond the bulge"}}},
      {"the same square drawn clockwise",
       Polygon("[[[0,0],[0,10],[10,10],[10,0],[0,0]]]"),
       {{5, 5, true, "winding does not matter"}, {-5, 5, false, "outside"}}},
      {"across the antimeridian, 170 to -170",
       Polygon("[[[170,-10],[-170,-10],[-170,10],[170,10],[170,-10]]]"),
       {{0, 180, true, "on 180"},
        {0, -175, true, "east of 180"},
        {0, 175, true, "west of 180"},
        {0, 0, false, "the other side of the Earth"},
        {0, 165, false, "west of the region"}}},
      {"across the antimeridian, 170 to 190",
       Polygon("[[[170,-10],[190,-10],[190,10],[170,10],[170,-10]]]"),
       {{0, -179.5, true, "190 is -170"}, {0, 160, false, "outside"}}},
      {"a cap around the north pole",
       Polygon("[[[0,80],[90,80],[180,80],[-90,80],[0,80]]]"),
       {{90, 0, true, "the pole"},
        {89, 123, true, "near the pole"},
        {83, 45, true, "north of an edge, which bulges poleward to 82.89 between vertices on 80"},
        {82.5, 45, false, "south of that edge, though north of 80"},
        {79, 45, false, "south of the ring"}}},
      {"a cap around the south pole drawn clockwise",
       Polygon("[[[0,-75],[-90,-75],[180,-75],[90,-75],[0,-75]]]"),
       {{-90, 0, true, "the pole"}, {-80, 10, true, "near it"}, {0, 0, false, "the equator"}}},
      {"a polar cap drawn as a map rectangle with a seam on 180",
       Polygon("[[[-180,80],[-90,80],[0,80],[90,80],[180,80],[180,90],[-180,90],[-180,80]]]"),
       {{90, 0, true, "the pole is on the seam"},
        {85, 30, true, "near the pole"},
        {85, 180, true, "on the seam"},
        {60, 30, false, "south of it"}}},
      {"a wedge with a vertex at the north pole",
       Polygon("[[[0,90],[0,80],[90,80],[0,90]]]"),
       {{85, 45, true, "inside the wedge"},
        {85, 135, false, "beside the wedge"},
        {90, 77, true, "the pole is a vertex"},
        {85, -45, false, "on the other side of the pole"}}},
      {"a lune between two meridians from pole to pole",
       Polygon("[[[0,-90],[15,-90],[15,90],[0,90],[0,-90]]]"),
       {{0, 7.5, true, "on the equator"},
        {60, 7.5, true, "far north"},
        {-89.9, 14, true, "near the south pole"},
        {0, 20, false, "east of it"},
        {0, -1, false, "west of it"}}},
      {"a square with a hole",
       Polygon("[" + square + ",[[4,4],[6,4],[6,6],[4,6],[4,4]]]"),
       {{2, 2, true, "between the rings"},
        {5, 5, false, "in the hole"},
        {5, 4, true, "on the hole's ring: the boundary belongs to the region"},
        {4, 4, true, "on a vertex of the hole"}}},
      {"a multipolygon",
       R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,1],[0,0]]],
          [[[20,20],[21,20],[21,21],[20,21],[20,20]]]]})",
       {{0.5, 0.5, true, "the first"},
        {20.5, 20.5, true, "the second"},
        {10, 10, false, "between them"}}},
      {"a circle of 1 km",
       R"({"type":"Feature","properties":{"radius":1000},
          "geometry":{"type":"Point","coordinates":[0,0]}})",
       {{0, 0, true, "the centre"},
        {0, 0.0089, true, "989 m east"},
        {0, 0.0091, false, "1013 m east"},
        {0.00904, 0, true, "1000 m north (1 km is 0.009043 degrees of latitude)"},
        {0.00905, 0, false, "just beyond"}}},
  };
}

// Each case is probed twice, first as loaded and then after writing and reading back. Since
// writing may reverse a ring, the second pass also shows that the reversal keeps the same side as
// the inside.
TEST(Geofence_Region, Containment_Of_Tricky_Regions) {
  for (const Region_Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    auto region = Region(c.geojson);
    for (const Probe& p : c.probes)
      EXPECT_EQ(region->Contains(p.latitude, p.longitude), p.inside)
          << p.why << " (" << p.latitude << ", " << p.longitude << ")";
    // What it writes reads back as the same region.
    auto again = Region(region->GeoJSON());
    for (const Probe& p : c.probes)
      EXPECT_EQ(again->Contains(p.latitude, p.longitude), p.inside) << "read back: " << p.why;
    // The tolerance is relative because the areas run from about 3 million square metres for the 1
    // km circle to a 24th of the Earth for the lune.
    EXPECT_NEAR(again->Square_Metres(), region->Square_Metres(), 1e-6 * region->Square_Metres());
  }
}

TEST(Geofence_Region, Areas_And_Extremes) {
  // The lune of 15 degrees is a 24th of the Earth; the hole takes its area out.
  EXPECT_NEAR(Region(Polygon("[[[0,-90],[15,-90],[15,90],[0,90],[0,-90]]]"))->Square_Metres(),
              kEarth / 24, 1e3);
  const auto square = Region(Polygon("[[[0,0],[1,0],[1,1],[0,1],[0,0]]]"));
  EXPECT_NEAR(square->Square_Metres(), 12308778361.469, 1e-2);  // Planimeter
  EXPECT_NEAR(square->Perimeter_Metres(), 443770.917248302, 1e-6);
  // Area is in square miles and Square_Metres in metric units: 12308778361 / 1609.344² is about
  // 4752.45.
  EXPECT_NEAR(square->Area(), 12308778361.469 / (1609.344 * 1609.344), 1e-2);
  const auto holed =
      Region(Polygon("[[[0,0],[1,0],[1,1],[0,1],[0,0]],[[0.25,0.25],[0.75,0.25],[0.75,0.75],"
                     "[0.25,0.75],[0.25,0.25]]]"));
  // The hole is half a degree each way in a one-degree square, so it takes out about a quarter.
  // The bound of 0.76 leaves room for the slight change of area with latitude.
  EXPECT_LT(holed->Square_Metres(), 0.76 * square->Square_Metres());
  const auto dateline = Region(Polygon("[[[170,-10],[-170,-10],[-170,10],[170,10],[170,-10]]]"));
  // A west extreme greater than the east one is how a region across the antimeridian is reported.
  // Code that compares a longitude with both must handle that order.
  EXPECT_DOUBLE_EQ(dateline->Extreme_West(), 170);
  EXPECT_DOUBLE_EQ(dateline->Extreme_East(), -170);
  // By the same sphere formula the edge over 20 degrees of longitude reaches about 10.15.
  EXPECT_GT(dateline->Extreme_North(), 10);  // the bulge of the northern edge
  const auto cap = Region(Polygon("[[[0,80],[90,80],[180,80],[-90,80],[0,80]]]"));
  // No vertex is north of 80, but the pole is inside, so the north extreme must be 90 and the
  // longitudes must cover the full circle.
  EXPECT_EQ(cap->Extreme_North(), 90);
  EXPECT_EQ(cap->Extreme_West(), -180);
  EXPECT_EQ(cap->Extreme_East(), 180);
}

// The ring goes in clockwise and comes out counter-clockwise from the same first position. Unknown
// properties are kept, and the name is added after them.
TEST(Geofence_Region, Writes_Counter_Clockwise_Exteriors_And_Keeps_Properties) {
  auto region = Region(R"({"type":"Feature","id":7,"properties":{"colour":"red"},
      "geometry":{"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[1,0],[0,0]]]}})");
  EXPECT_EQ(region->Name(), "7");  // no name property: the feature's id
  EXPECT_EQ(region->Kind(), "Polygon");
  region->Set_Name("Yard");
  // The feature's "id" of 7 is not written back; it only served as a name until Set_Name replaced
  // it.
  EXPECT_EQ(region->GeoJSON(),
            R"({"type":"Feature","properties":{"colour":"red","name":"Yard"},)"
            R"("geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]]]}})");
  const auto all = Geofence_Region::All_From_GeoJSON(
      R"({"type":"FeatureCollection","features":[
         {"type":"Feature","properties":{"name":"a"},"geometry":null},
         {"type":"Feature","properties":{"name":"b","radius":5},
          "geometry":{"type":"Point","coordinates":[1,2,30]}}]})");
  ASSERT_EQ(all.size(), 2u);
  // A feature with a null geometry is accepted and keeps its place in the list, as a region of no
  // kind that contains nothing.
  EXPECT_EQ(all[0]->Kind(), "");
  EXPECT_FALSE(all[0]->Contains(0, 0));
  EXPECT_EQ(all[1]->Kind(), "Circle");
  // The radius read as 5 is written as 5.0, and the third coordinate, 30, is dropped.
  EXPECT_EQ(all[1]->GeoJSON(), R"({"type":"Feature","properties":{"name":"b","radius":5.0},)"
                               R"("geometry":{"type":"Point","coordinates":[1,2]}})");
  // Found by the fuzz target: negative zero is written as 0, since "-0" reads as 0.
  EXPECT_EQ(Region(R"({"type":"Feature","properties":{"radius":5},)"
                   R"("geometry":{"type":"Point","coordinates":[-0.0,-0E3]}})")
                ->GeoJSON(),
            R"({"type":"Feature","properties":{"name":"","radius":5.0},)"
            R"("geometry":{"type":"Point","coordinates":[0,0]}})");
}

TEST(Geofence_Region, Refuses_Bad_GeoJSON_Saying_Where) {
  struct Bad {
    std::string text;
    const char* says;
  };
  // A hundred nested arrays pass the limit of 64, so the parser must stop with an error instead of
  // recursing on.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  // Some rows are well-formed JSON whose geometry is ambiguous. Opposite points on the equator
  // have no single shortest path between them, and a ring along the whole equator leaves two equal
  // halves, so no smaller side can be taken as the inside. In the row with two distinct positions,
  // the third only closes the ring. Features and rings are counted from 1 in the messages.
  const std::vector<Bad> bad{
      {"{not json", "not JSON"},
      {deep, "deeper than 64"},
      {R"({"type":"LineString","coordinates":[[0,0],[1,1]]})", "is not a region"},
      {R"({"type":"Point","coordinates":[0,0]})", "needs a \"radius\""},
      {Polygon("[[[0,0],[1,91],[1,0],[0,0]]]"), "outside -90 to 90"},
      {Polygon("[[[0,0],[1,1],[0,0]]]"), "at least three distinct positions"},
      {Polygon("[[[0,0],[180,0],[90,10],[0,0]]]"), "antipodal"},
      {R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"x"},
          "geometry":{"type":"Polygon","coordinates":[[[0,0],["a",1],[1,0]]]}}]})",
       "feature 1 (\"x\"), ring 1"},
      {R"({"type":"FeatureCollection","features":{}})", "not an array"},
      // Found by the fuzz target: all on one meridian, the ring has no inside to keep.
      {Polygon("[[[0,0],[0,90],[0,-90]]]"), "encloses no area"},
      // Found by the fuzz target: edges that retrace each other sum to rounding noise, whose
      // sign decided the side (and so the winding written) differently each way round.
      {Polygon("[[[733,0],[360,80],[-90,80],[0,80]]]"), "encloses no area"},
      {Polygon("[[[0,0],[120,0],[-120,0],[0,0]]]"), "neither side is the smaller"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text.substr(0, 60));
    auto region = Geofence_Region::Create();
    try {
      region->Load_From_GeoJSON(b.text);
      // Reached only when the load did not throw. It records the failure and goes on, so the
      // remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 5);
      // Only a part of the description is matched, so the wording around it may change, but the
      // telling phrase must stay.
      EXPECT_NE(e.Description().find(b.says), std::string::npos) << e.Description();
    }
    // A refused load must leave the region as it was, here still without a kind, so nothing may be
    // stored before the whole text has been checked.
    EXPECT_EQ(region->Kind(), "");  // unchanged
  }
  // Loading into a single region needs exactly one feature, so an empty collection is an error
  // here too.
  test::Expect_Error(5, [] {
    Geofence_Region::Create()->Load_From_GeoJSON(
        R"({"type":"FeatureCollection","features":[]})");  // not exactly one region
  });
}

TEST(Geofence_Region, By_Name) {
  Object_Ref region = Create_Object("Morvek.Geofence_Region");
  // The arguments are latitude, longitude and radius in metres.
  region.Call("Set_Circle", {Variant(35.0), Variant(-80.0), Variant(500.0)});
  Object_Ref reading = Create_Object("Morvek.GPS_Reading");
  reading.Put("Latitude", Variant(35.001f));
  reading.Put("Longitude", Variant(-80.0f));
  EXPECT_TRUE(region.Call("Inside", {Variant(reading)}).To_Boolean());
  // Inside a circle the distance to the boundary is positive: the radius less the way to the
  // centre, here about 500 - 111 = 389 metres. The expected value must use the float 35.001f, as
  // the reading stores a Single; its rounding can shift the point by centimetres or more, far
  // beyond the tolerance of 1e-6.
  EXPECT_NEAR(region.Call("Distance_To_Boundary", {Variant(reading)}).To_Double(),
              500 - geodesy::Geodesic_Inverse(35, -80, 35.001f, -80).metres, 1e-6);
  EXPECT_EQ(region.Get("Kind").To_String(), "Circle");
  // A region that was never saved has Id -1.
  EXPECT_EQ(region.Get("Id").To_Long(), -1);
  // Only this stretch of the XML is pinned; what follows the name is left open.
  EXPECT_NE(region.Get("XML").To_String().find("<GEOFENCE_REGION><ID>-1</ID><NAME></NAME>"),
            std::string::npos);
}

}  // namespace
}  // namespace morvek
