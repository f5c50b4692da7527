// Geofence regions in GEOFENCE_REGIONS on every engine; a monitor loads them all.

#include <gtest/gtest.h>

#include "morvek/geofence_monitor.hpp"
#include "morvek/geofence_region.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

class Geofence_Storage : public Database_Test {
 protected:
  void SetUp() override {
    Database_Test::SetUp();
    // Control comes back here from the base set-up even when there is no database, so the schema
    // step has to ask first.
    if (!No_Database()) Use_Current_Schema();
  }
};

// The steps build on each other: one row is saved, the same row is renamed through a second
// object, a circle makes two, and the delete leaves one.
TEST_P(Geofence_Storage, Saves_Loads_And_Deletes_A_Region) {
  auto yard = Geofence_Region::Create();
  yard->Load_From_GeoJSON(R"({"type":"Feature","properties":{"name":"Yard","gate":2},
      "geometry":{"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[1,0],[0,0]],
      [[0.4,0.4],[0.6,0.4],[0.6,0.6],[0.4,0.6],[0.4,0.4]]]}})");
  EXPECT_TRUE(yard->Save());
  ASSERT_GT(yard->Id(), 0);
  // Save returns whether it had anything to write.
  EXPECT_FALSE(yard->Save());  // unchanged
  EXPECT_EQ(Query_Text("SELECT NAME FROM GEOFENCE_REGIONS"), "Yard");

  auto loaded = Geofence_Region::Create();
  EXPECT_TRUE(loaded->Load_by_Id(yard->Id()));
  EXPECT_EQ(loaded->Id(), yard->Id());
  EXPECT_EQ(loaded->Name(), "Yard");
  EXPECT_FALSE(loaded->Changed());
  // Equal GeoJSON shows that the hole and the extra "gate" property survive storage too.
  EXPECT_EQ(loaded->GeoJSON(), yard->GeoJSON());
  EXPECT_TRUE(loaded->Contains(0.2, 0.2));
  EXPECT_FALSE(loaded->Contains(0.5, 0.5));

  // This object carries the stored id, so saving it updates the row; an insert would make the
  // monitor count 3.
  loaded->Set_Name("Yard 2");
  EXPECT_TRUE(loaded->Save());
  auto circle = Geofence_Region::Create();
  circle->Set_Name("Gate");
  circle->Set_Circle(10, 10, 50);
  circle->Save();

  Object_Ref monitor = Create_Object("Morvek.Geofence_Monitor");
  EXPECT_EQ(monitor.Call("Load_Regions").To_Long(), 2);
  const auto regions = monitor.As<Geofence_Monitor>()->Regions();
  // The renamed region still comes first, which an order by name would not give.
  EXPECT_EQ(regions[0]->Name(), "Yard 2");
  EXPECT_EQ(regions[1]->Kind(), "Circle");

  EXPECT_TRUE(loaded->Delete());
  EXPECT_EQ(loaded->Id(), -1);
  EXPECT_EQ(Query_Text("SELECT COUNT(*) FROM GEOFENCE_REGIONS"), "1");
  auto missing = Geofence_Region::Create();
  // Loading an id that has no row still returns true; only the Id of -1 tells the caller that
  // nothing was found.
  EXPECT_TRUE(missing->Load_by_Id(yard->Id()));
  EXPECT_EQ(missing->Id(), -1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Geofence_Storage, test::All_Engines(), test::Engine_Name);

}  // namespace
}  // namespace morvek::places_test
