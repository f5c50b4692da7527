// Geocoded_Point storage in GEOCODED_POINTS on every engine.

#include <gtest/gtest.h>

#include "morvek/geocoded_point.hpp"
#include "morvek/recordset.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

// Takes single points through saving, loading, copying and deleting, and checks each result both
// on the object and by direct SQL on GEOCODED_POINTS. An Id of -1 marks a point with no row, and
// the changed state decides whether Save writes. The parameterized tests run once per engine on
// the fixture's database, while the last test stands outside the fixture and covers a Save that
// fails.
class Point_Storage : public Database_Test {};

TEST_P(Point_Storage, SaveOfAnUnchangedNewPointWritesNothing) {
  auto p = Geocoded_Point::Create();
  EXPECT_FALSE(p->Save());
  EXPECT_EQ(Point_Rows(), 0);
  EXPECT_EQ(p->Id(), -1);
}

TEST_P(Point_Storage, SaveInsertsThenUpdatesThenSkips) {
  // The log counts only later writes, so it starts before the first Save. The total of 2 at the
  // end is one insert plus one update, so the third Save wrote nothing.
  Log_Point_Writes();
  auto p = Geocoded_Point::Create();
  p->Set_Name("Depot");
  EXPECT_TRUE(p->Save());
  ASSERT_NE(p->Id(), -1);
  EXPECT_FALSE(p->Changed());
  const std::string key = std::to_string(p->Id());
  EXPECT_EQ(Query_Text("SELECT NAME FROM GEOCODED_POINTS WHERE GEOCODED_POINT_ID = " + key),
            "Depot");

  const std::int32_t id = p->Id();
  p->Set_Latitude(35.5f);
  EXPECT_TRUE(p->Save());
  EXPECT_EQ(p->Id(), id);
  EXPECT_EQ(Point_Rows(), 1);
  EXPECT_EQ(std::stod(Query_Text("SELECT LATITUDE FROM GEOCODED_POINTS WHERE GEOCODED_POINT_ID = " +
                                 key)),
            35.5);

  EXPECT_FALSE(p->Save());
  EXPECT_EQ(Point_Writes(), 2);
}

TEST_P(Point_Storage, LoadByIdRoundTripsEveryField) {
  // The name holds both kinds of quote, which would break a statement built by plain joining.
  // Neither coordinate is exact in binary, so equality needs the very same Single back.
  auto saved = Make_Point(35.7339f, -78.7478f, "O'Brien's \"yard\"");
  saved->Save();
  auto loaded = Geocoded_Point::Create();
  EXPECT_TRUE(loaded->Load_by_Id(saved->Id()));
  EXPECT_EQ(loaded->Id(), saved->Id());
  EXPECT_EQ(loaded->Name(), saved->Name());
  EXPECT_EQ(loaded->Latitude(), 35.7339f);
  EXPECT_EQ(loaded->Longitude(), -78.7478f);
  EXPECT_FALSE(loaded->Changed());
}

TEST_P(Point_Storage, LoadByIdOfAnUnknownKeyReturnsTrueAndResets) {
  auto saved = Make_Point(1, 2, "held");
  saved->Save();
  auto p = Geocoded_Point::Create();
  p->Load_by_Id(saved->Id());
  ASSERT_EQ(p->Name(), "held");
  // True does not mean a row was found; only the Id of -1 tells. The point holds a stored row
  // first, so that the reset shows.
  EXPECT_TRUE(p->Load_by_Id(saved->Id() + 100));
  EXPECT_EQ(p->Id(), -1);
  EXPECT_EQ(p->Name(), "");
  EXPECT_EQ(p->Latitude(), 0.0f);
  EXPECT_TRUE(Object_Ref(p).Call("Load_by_Id", {Variant(std::int32_t{-5})}).To_Boolean());
}

TEST_P(Point_Storage, LoadFromSqlTakesTheFirstRow) {
  for (const char* name : {"first", "second", "third"}) Make_Point(0, 0, name)->Save();
  auto p = Geocoded_Point::Create();
  p->Load_from_SQL("SELECT * FROM GEOCODED_POINTS ORDER BY GEOCODED_POINT_ID");
  EXPECT_EQ(p->Name(), "first");
  EXPECT_EQ(Error_Number_Of([&] { p->Load_from_SQL("SELECT * FROM NO_SUCH_TABLE"); }),
            error_number::Database);
}

TEST_P(Point_Storage, LoadFromRecordsetDoesNotMoveIt) {
  Make_Point(1, 1, "a")->Save();
  Make_Point(2, 2, "b")->Save();
  Object_Ref rs = Open_Recordset("SELECT * FROM GEOCODED_POINTS ORDER BY GEOCODED_POINT_ID");
  auto p = Geocoded_Point::Create();
  p->Load_from_Recordset(rs);
  // A second load from the same recordset gives "a" again, which it could not if the first had
  // moved on to "b".
  p->Load_from_Recordset(rs);
  EXPECT_EQ(p->Name(), "a");
  rs.Call("MoveNext");
  // Two moves pass both rows. Loading at the end raises no error but resets the point.
  rs.Call("MoveNext");
  p->Load_from_Recordset(rs);
  EXPECT_EQ(p->Id(), -1);
  EXPECT_EQ(p->Name(), "");
}

TEST_P(Point_Storage, NullColumnFailsTheLoadKeepingEarlierFields) {
  Exec("INSERT INTO GEOCODED_POINTS (NAME, LATITUDE, LONGITUDE) VALUES ('n', NULL, 4)");
  auto p = Make_Point(9, 9, "before");
  Object_Ref rs = Open_Recordset("SELECT * FROM GEOCODED_POINTS");
  // The point is reset before its fields are read, and reading stops at the Null. So the name is
  // already "n", the latitude is 0 rather than 9, and the longitude is 0 rather than the row's 4.
  EXPECT_EQ(Error_Number_Of([&] { p->Load_from_Recordset(rs); }),
            error_number::Invalid_Use_Of_Null);
  EXPECT_NE(p->Id(), -1);
  EXPECT_EQ(p->Name(), "n");
  EXPECT_EQ(p->Latitude(), 0.0f);
  EXPECT_EQ(p->Longitude(), 0.0f);
  EXPECT_FALSE(p->Changed());
}

TEST_P(Point_Storage, DeleteOfANewPointTouchesNothingButResets) {
  // This row would be lost if deleting a point without a key reached the table.
  Make_Point(1, 1, "other")->Save();
  auto p = Make_Point(3, 4, "never stored");
  EXPECT_FALSE(p->Delete());
  EXPECT_EQ(Point_Rows(), 1);
  EXPECT_EQ(p->Name(), "");
  EXPECT_EQ(p->Latitude(), 0.0f);
  EXPECT_FALSE(p->Changed());
}

TEST_P(Point_Storage, DeleteRemovesTheRowAndTheObjectCanBeSavedAgainAsNew) {
  auto saved = Make_Point(1, 1, "gone");
  saved->Save();
  auto p = Geocoded_Point::Create();
  p->Load_by_Id(saved->Id());
  EXPECT_TRUE(p->Delete());
  EXPECT_EQ(p->Id(), -1);
  EXPECT_EQ(Point_Rows(), 0);
  // Delete leaves the point unchanged as well as empty, so this Save has nothing to write until a
  // name is set.
  EXPECT_FALSE(p->Save());
  EXPECT_EQ(Point_Rows(), 0);
  p->Set_Name("again");
  EXPECT_TRUE(p->Save());
  EXPECT_EQ(Point_Rows(), 1);
  EXPECT_NE(p->Id(), -1);
  // Deleting a key that is no longer there still reports True.
  saved->Set_Name("stale");
  EXPECT_TRUE(saved->Delete());
}

TEST_P(Point_Storage, SaveOfAPointWhoseRowWasRemovedFailsAndStaysChanged) {
  auto p = Make_Point(1, 1, "orphan");
  p->Save();
  Exec("DELETE FROM GEOCODED_POINTS");
  p->Set_Latitude(2);
  // The point still has its Id, so Save tries to update and does not fall back to inserting a new
  // row.
  EXPECT_EQ(Error_Number_Of([&] { p->Save(); }), database_error::No_Current_Record);
  EXPECT_TRUE(p->Changed());
  EXPECT_EQ(Point_Rows(), 0);
}

TEST_P(Point_Storage, CopyIntoANewPointAndSaveAddsARow) {
  auto original = Make_Point(5, 6, "original");
  original->Save();
  auto copy = Geocoded_Point::Create();
  // The variant refers to the copy itself, so Copy_To fills that object. The Id is not carried
  // over; with it, Save would update the original's row and the count would stay 1.
  Variant destination{Object_Ref(copy)};
  original->Copy_To(destination);
  EXPECT_TRUE(copy->Save());
  EXPECT_EQ(Point_Rows(), 2);
  EXPECT_NE(copy->Id(), original->Id());
}

TEST(Point_Storage_Without_Database, FailuresLeaveThePointAsItWas) {
  Create_Object("Morvek.Database").Put("ConnectionString", Variant(""));
  auto p = Make_Point(1, 2, "kept");
  // Any error number will do here. What matters is that the point keeps its Id of -1 and stays
  // changed, so a later Save still has an insert to make.
  EXPECT_NE(Error_Number_Of([&] { p->Save(); }), 0);
  EXPECT_TRUE(p->Changed());
  EXPECT_EQ(p->Id(), -1);
  EXPECT_EQ(p->Name(), "kept");
}

INSTANTIATE_TEST_SUITE_P(Engines, Point_Storage, test::All_Engines(), test::Engine_Name);

}  // namespace
}  // namespace morvek::places_test
