// Geocoded_Polygon: the vertex set behind Points, extremes, grid containment and area,
// and the GEOCODED_POLYGON element.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geodesy/conversions.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "morvek/geocoded_polygon.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

// A polygon whose vertices (latitude, longitude) were added by name through Points.
Object_Ref Polygon_Of(const std::vector<std::pair<float, float>>& vertices) {
  Object_Ref polygon = Create_Object("Morvek.Geocoded_Polygon");
  Object_Ref points = polygon.Get("Points").To_Object();
  // Points hands out the polygon's own vertex set, so adding to it here shapes the polygon that is
  // returned. The order of the adds is the order of the outline, and each vertex is a separate
  // point object.
  for (const auto& [latitude, longitude] : vertices) {
    Object_Ref p = Create_Object("Morvek.Geocoded_Point");
    p.Put("Latitude", Variant(latitude));
    p.Put("Longitude", Variant(longitude));
    points.Call("Add", {Variant(p)});
  }
  return polygon;
}

// Wraps a typed point in an object reference and calls Inside by name, so these checks take the
// same late-bound route as a host.
bool Inside(const Object_Ref& polygon, float latitude, float longitude) {
  return polygon.Call("Inside", {Variant(Object_Ref(Make_Point(latitude, longitude)))})
      .To_Boolean();
}

// Corners as (latitude, longitude), running counterclockwise from the south-west when north is up.
// The first corner is not repeated at the end: the polygon joins the last vertex to the first
// itself.
const std::vector<std::pair<float, float>> kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

TEST(Geocoded_Polygon, NewPolygonWritesAnEmptyPointSet) {
  Object_Ref polygon = Create_Object("Morvek.Geocoded_Polygon");
  EXPECT_EQ(polygon.Get("XML").To_String(),
            "<GEOCODED_POLYGON><ID>0</ID><NAME></NAME><POINTS><GEOCODED_POINTSET>"
            "</GEOCODED_POINTSET></POINTS></GEOCODED_POLYGON>");
}

TEST(Geocoded_Polygon, PointsIsTheSameVertexSetEveryTime) {
  Object_Ref polygon = Create_Object("Morvek.Geocoded_Polygon");
  Object_Ref first = polygon.Get("Points").To_Object();
  // The lower-case name also shows that members are found without regard to case.
  EXPECT_TRUE(first == polygon.Get("points").To_Object());
  EXPECT_TRUE(first.As<Geocoded_PointSet>() != nullptr);
  // Points cannot be assigned, not even with the set it already returns. The vertices change
  // through that set instead.
  EXPECT_EQ(Error_Number_Of([&] { polygon.Put_Ref("Points", first); }),
            error_number::Member_Not_Found);
}

TEST(Geocoded_Polygon, FewerThanThreeVerticesGiveConstantAnswers) {
  // Takes the first 0, 1 and 2 corners of the square, the counts that cannot enclose an area.
  for (std::size_t n = 0; n < 3; ++n) {
    Object_Ref polygon =
        Polygon_Of(std::vector<std::pair<float, float>>(kSquare.begin(), kSquare.begin() + n));
    // Passing Nothing raises no error here, although the full square refuses it with
    // Object_Not_Set. The vertex count therefore decides the answer before the point is read.
    EXPECT_FALSE(polygon.Call("Inside", {Variant(Object_Ref())}).To_Boolean()) << n;
    EXPECT_FALSE(Inside(polygon, 0, 0)) << n;
    EXPECT_EQ(polygon.Get("Area").To_Single(), 0.0f) << n;
    EXPECT_FALSE(polygon.Call("Overlaps", {Variant(Object_Ref())}).To_Boolean());
  }
}

// Unlike Area and Inside, the extremes have no neutral answer for an empty set, so a caller has to
// expect an error until the first vertex is added.
TEST(Geocoded_Polygon, ExtremesOfAnEmptySetFailWithAMissingPosition) {
  Object_Ref polygon = Create_Object("Morvek.Geocoded_Polygon");
  for (const char* member : {"Extreme_North", "Extreme_South", "Extreme_East", "Extreme_West"})
    EXPECT_EQ(Error_Number_Of([&] { polygon.Get(member); }), error_number::Subscript_Out_Of_Range)
        << member;
}

TEST(Geocoded_Polygon, ExtremesArePlainMinimaAndMaxima) {
  // The largest latitude sits in the middle of the list, so taking the first or last vertex as the
  // northern extreme would fail.
  Object_Ref by_latitude = Polygon_Of({{10, 0}, {30, 0}, {20, 0}});
  EXPECT_EQ(by_latitude.Get("Extreme_North").To_Single(), 30.0f);
  EXPECT_EQ(by_latitude.Get("Extreme_South").To_Single(), 10.0f);
  // The two vertices are 20 degrees apart across the dateline, but the longitudes are compared as
  // plain numbers. East is 170 and west is -170, as if the shape spanned 340 degrees the other
  // way.
  Object_Ref across_dateline = Polygon_Of({{0, 170}, {0, -170}});
  EXPECT_EQ(across_dateline.Get("Extreme_East").To_Single(), 170.0f);
  EXPECT_EQ(across_dateline.Get("Extreme_West").To_Single(), -170.0f);
  // One vertex is enough for the extremes. A maximum that started from 0 would give 0 instead of
  // -5 for north, and a minimum that started from 0 would give 0 instead of 7 for west.
  Object_Ref single = Polygon_Of({{-5, 7}});
  EXPECT_EQ(single.Get("Extreme_North").To_Single(), -5.0f);
  EXPECT_EQ(single.Get("Extreme_West").To_Single(), 7.0f);
}

TEST(Geocoded_Polygon, SquareContainsItsInsideButNotItsEdgesOrOutside) {
  Object_Ref square = Polygon_Of(kSquare);
  struct Case {
    float latitude, longitude;
    bool inside;
  } cases[] = {
      {5, 5, true},   {15, 5, false},         {5, 15, false},
      {-1, 5, false}, {0.001f, 9.999f, true}, {0, 5, false},  // on an edge
      {5, 10, false}, {10, 10, false},                        // on an edge, on a vertex
      {0, 0, false},
  };
  // Points on the south edge (0, 5), on the east edge (5, 10) and on two corners count as outside,
  // while (0.001, 9.999), just within the south-east corner, counts as inside.
  for (const Case& c : cases)
    EXPECT_EQ(Inside(square, c.latitude, c.longitude), c.inside)
        << c.latitude << "," << c.longitude;
  // The extremes come from the vertices themselves, so they include the boundary values that
  // Inside rejects.
  EXPECT_EQ(square.Get("Extreme_North").To_Single(), 10.0f);
  EXPECT_EQ(square.Get("Extreme_West").To_Single(), 0.0f);
  // With enough vertices the point is needed, so Nothing now raises an error instead of giving
  // False.
  EXPECT_EQ(Error_Number_Of([&] { square.Call("Inside", {Variant(Object_Ref())}); }),
            error_number::Object_Not_Set);
}

TEST(Geocoded_Polygon, ConcaveOutlineExcludesItsNotch) {
  // An L shape: the square 0..10 without its north-east quarter.
  Object_Ref l_shape = Polygon_Of({{0, 0}, {0, 10}, {5, 10}, {5, 5}, {10, 5}, {10, 0}});
  // The first two points lie in the south-east and north-west arms of the L, the third in the
  // notch. A test against the bounding box alone would accept (8, 8) too.
  EXPECT_TRUE(Inside(l_shape, 2, 8));
  EXPECT_TRUE(Inside(l_shape, 8, 2));
  EXPECT_FALSE(Inside(l_shape, 8, 8));
  // A ray from (5, 2) runs through the vertex (5, 5) and must still count once.
  EXPECT_TRUE(Inside(l_shape, 5, 2));
}

TEST(Geocoded_Polygon, SquareAreaMatchesTheScaledGridFormula) {
  const double miles_per_degree = detail::Degrees_To_Miles(1.0f);
  // Ten degrees each way in miles, with the east-west side shortened by the cosine of the middle
  // latitude, 5 degrees. The comparison below allows one percent around this single-cosine figure.
  const double expected = 10 * miles_per_degree * 10 * miles_per_degree *
                          std::cos(5.0 * static_cast<double>(detail::Pi_32) / 180.0);
  const float area = Polygon_Of(kSquare).Get("Area").To_Single();
  EXPECT_GT(area, 0.0f);
  EXPECT_NEAR(area, expected, expected * 0.01);
  // The winding direction does not change the area.
  Object_Ref reversed = Polygon_Of({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // These are the same corners listed clockwise. A signed area would come out negative for one of
  // the two directions, so equal results show that the sign is dropped.
  EXPECT_FLOAT_EQ(reversed.Get("Area").To_Single(), area);
}

TEST(Geocoded_Polygon, TriangleAreaIsHalfItsBox) {
  // A right triangle with legs of one degree along the meridian and the parallel that meet at (40,
  // -100).
  Object_Ref triangle = Polygon_Of({{40, -100}, {41, -100}, {40, -99}});
  const double miles = detail::Degrees_To_Miles(1.0f);
  // Half of one degree by one degree, scaled at the mean latitude of the vertices: (40 + 41 + 40)
  // / 3 = 40.3333. The tolerance is one part in ten thousand, much tighter than for the square.
  const double expected = 0.5 * miles * miles * std::cos(40.333333 * M_PI / 180.0);
  EXPECT_NEAR(triangle.Get("Area").To_Single(), expected, expected * 1e-4);
}

TEST(Geocoded_Polygon, XmlNestsTheVertexSet) {
  Object_Ref square = Polygon_Of(kSquare);
  // The angle brackets must come out as entities, or the name would break the markup around it.
  square.Put("Name", Variant("Plot <7>"));
  Object_Ref points = square.Get("Points").To_Object();
  const std::string set_xml = points.Get("XML").To_String();
  EXPECT_EQ(square.Get("XML").To_String(),
            "<GEOCODED_POLYGON><ID>0</ID><NAME>Plot &lt;7&gt;</NAME><POINTS>" + set_xml +
                "</POINTS></GEOCODED_POLYGON>");
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(set_xml.rfind("<GEOCODED_POINTSET><GEOCODED_POINT>", 0), 0u);
}

TEST(Geocoded_Polygon, VerticesMovedOrRemovedThroughPointsChangeTheShape) {
  Object_Ref square = Polygon_Of(kSquare);
  Object_Ref points = square.Get("Points").To_Object();
  // Positions count from 1, so item 3 is the corner (10, 10), which becomes (20, 10). The item is
  // the stored vertex and not a copy, so the polygon sees the new latitude at once.
  points.Call("item", {Variant(std::int32_t{3})}).To_Object().Put("Latitude", Variant(20.0f));
  EXPECT_EQ(square.Get("Extreme_North").To_Single(), 20.0f);
  // Later vertices move down after a removal, so removing position 1 twice takes out (0, 0) and
  // then (0, 10).
  points.Call("Remove", {Variant(std::int32_t{1})});
  points.Call("Remove", {Variant(std::int32_t{1})});
  // Left with (20, 10) and (10, 0): too few vertices to enclose anything.
  EXPECT_EQ(square.Get("Area").To_Single(), 0.0f);
  // The extremes follow the two remaining vertices: south rises from 0 to 10 because both corners
  // at latitude 0 are gone.
  EXPECT_EQ(square.Get("Extreme_South").To_Single(), 10.0f);
  EXPECT_EQ(square.Get("Extreme_West").To_Single(), 0.0f);
}

}  // namespace
}  // namespace morvek::places_test
