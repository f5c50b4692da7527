// Geocoded_PointSet on every engine: saving, deleting and loading all members.

#include <gtest/gtest.h>

#include <string>

#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "places_support.hpp"
#include "storage/record_access.hpp"

namespace morvek::places_test {
namespace {

// Checks how a set of points loads from a recordset, saves and deletes its members, mostly by
// following three stored rows through the set. Members are shared objects, so what the set does to
// them also shows through the test's own pointers. Several tests make one row fail midway, which
// reveals the order of work and what remains afterwards. The limit test at the end needs no
// database fixture.
class Point_Set_Storage : public Database_Test {
 protected:
  // Three stored points named first, second, third (in key order).
  void Store_Three() {
    // Later checks rely on these values: latitude 1 identifies a readable current row, and
    // longitude 2 shows that a row was not rewritten.
    for (const char* name : {"first", "second", "third"}) Make_Point(1, 2, name)->Save();
  }
  // Without ORDER BY, SQL promises no row order, and the tests address members by position.
  static constexpr const char* kAllInOrder =
      "SELECT * FROM GEOCODED_POINTS ORDER BY GEOCODED_POINT_ID";
};

TEST_P(Point_Set_Storage, LoadGivesOnePointPerRowInOrderAndClearsTheName) {
  Store_Three();
  auto set = Geocoded_PointSet::Create();
  set->Set_Name("old name");
  // The old member has a key so that the last check can show the key went away with it.
  set->Add(Make_Point(0, 0, "old"), "k");
  Object_Ref rs = Open_Recordset(kAllInOrder);
  Object_Ref(set).Call("Load_from_Recordset", {Variant(rs)});
  ASSERT_EQ(set->Count(), 3);
  EXPECT_EQ(set->Item(Variant(std::int32_t{1}))->Name(), "first");
  EXPECT_EQ(set->Item(Variant(std::int32_t{3}))->Name(), "third");
  EXPECT_FALSE(set->Item(Variant(std::int32_t{2}))->Changed());
  EXPECT_EQ(set->Name(), "");
  // Unlike a single point's load, the set's load moves the recordset, here past its last row.
  EXPECT_TRUE(rs.Get("EOF").To_Boolean());
  EXPECT_EQ(Error_Number_Of([&] { set->Item(Variant("k")); }),
            error_number::Invalid_Procedure_Call);
}

TEST_P(Point_Set_Storage, LoadOfAnEmptyRecordsetEmptiesTheSet) {
  auto set = Geocoded_PointSet::Create();
  set->Add(Make_Point(0, 0));
  set->Load_from_Recordset(Open_Recordset(kAllInOrder));
  EXPECT_EQ(set->Count(), 0);
}

TEST_P(Point_Set_Storage, AFailingRowStopsTheLoadOnThatRow) {
  Store_Three();
  Exec("UPDATE GEOCODED_POINTS SET NAME = NULL WHERE NAME = 'second'");
  auto set = Geocoded_PointSet::Create();
  set->Set_Name("replaced");
  Object_Ref rs = Open_Recordset(kAllInOrder);
  EXPECT_EQ(Error_Number_Of([&] { set->Load_from_Recordset(rs); }),
            error_number::Invalid_Use_Of_Null);
  // The first row was read, so the old name is gone and that row's point stays as the only member.
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(Variant(std::int32_t{1}))->Name(), "first");
  EXPECT_EQ(set->Name(), "");
  EXPECT_FALSE(rs.Get("EOF").To_Boolean());
  EXPECT_EQ(detail::Field_Value(rs, "LATITUDE").To_Single(), 1.0f);
  // LATITUDE is 1 in all three rows, so it is the Null NAME that shows the recordset still stands
  // on the second.
  EXPECT_TRUE(detail::Field_Value(rs, "NAME").Is_Null());
}

// Guards against losing a set's contents to a bad first row: the load used to empty the
// set before it knew whether any row could be read.
TEST_P(Point_Set_Storage, AFailingFirstRowKeepsTheFormerMembers) {
  Exec("INSERT INTO GEOCODED_POINTS (NAME, LATITUDE, LONGITUDE) VALUES (NULL, 1, 1)");
  auto set = Geocoded_PointSet::Create();
  set->Set_Name("kept");
  auto kept = Make_Point(5, 5, "kept point");
  set->Add(kept, "key");
  EXPECT_EQ(Error_Number_Of([&] { set->Load_from_Recordset(Open_Recordset(kAllInOrder)); }),
            error_number::Invalid_Use_Of_Null);
  ASSERT_EQ(set->Count(), 1);
  // The member was added under "key" and is found under "KEY", so keys ignore case. Comparing the
  // pointers shows it is the same object, not an equal one.
  EXPECT_EQ(set->Item(Variant("KEY")), kept);
  EXPECT_EQ(set->Name(), "kept");
}

TEST_P(Point_Set_Storage, SaveWritesOnlyChangedMembersOnce) {
  Store_Three();
  auto set = Geocoded_PointSet::Create();
  set->Load_from_Recordset(Open_Recordset(kAllInOrder));
  auto fresh = Make_Point(7, 8, "fresh");
  set->Add(fresh);
  set->Add(fresh);  // the same object twice is written once
  // Logging starts after Store_Three, so its three inserts are not counted.
  Log_Point_Writes();
  EXPECT_TRUE(set->Save());
  // The three loaded members are unchanged and skipped. The fresh point is inserted at its first
  // place, which leaves it unchanged by the time its second place is reached.
  EXPECT_EQ(Point_Writes(), 1);
  EXPECT_EQ(Point_Rows(), 4);
  EXPECT_TRUE(Object_Ref(set).Call("Save").To_Boolean());
  EXPECT_EQ(Point_Writes(), 1);
  auto second = set->Item(Variant(std::int32_t{2}));
  second->Set_Latitude(45);
  set->Save();
  EXPECT_EQ(Point_Writes(), 2);
  EXPECT_EQ(Last_Point_Written(), std::to_string(second->Id()));
  EXPECT_EQ(std::stod(Query_Text("SELECT LATITUDE FROM GEOCODED_POINTS WHERE NAME = 'second'")),
            45.0);
}

TEST_P(Point_Set_Storage, AFailingSaveStopsAfterTheMembersBeforeIt) {
  Store_Three();
  auto set = Geocoded_PointSet::Create();
  set->Load_from_Recordset(Open_Recordset(kAllInOrder));
  // Every member is changed so that each one has something to write; otherwise the third could
  // stay unwritten merely for having no changes.
  for (const auto& p : *set) p->Set_Longitude(9);
  Exec("DELETE FROM GEOCODED_POINTS WHERE NAME = 'second'");
  EXPECT_NE(Error_Number_Of([&] { set->Save(); }), 0);
  EXPECT_FALSE(set->Item(Variant(std::int32_t{1}))->Changed());
  EXPECT_TRUE(set->Item(Variant(std::int32_t{2}))->Changed());
  EXPECT_TRUE(set->Item(Variant(std::int32_t{3}))->Changed());
  // Still 2 and not 9: the save stopped at the second member, and the third was never written.
  EXPECT_EQ(std::stod(Query_Text("SELECT LONGITUDE FROM GEOCODED_POINTS WHERE NAME = 'third'")),
            2.0);
}

TEST_P(Point_Set_Storage, RemoveLeavesTheRowAndDeleteRemovesStoredRows) {
  auto a = Make_Point(1, 1, "a"), b = Make_Point(2, 2, "b"), c = Make_Point(3, 3, "c");
  a->Save();
  b->Save();
  c->Save();
  auto set = Geocoded_PointSet::Create();
  set->Set_Name("named");
  set->Add(a, "a");
  // Remove only takes the point out of the set. Its row stays, and the later Delete no longer
  // reaches it.
  set->Remove(Variant("a"));
  EXPECT_EQ(Point_Rows(), 3);

  auto unsaved = Make_Point(4, 4, "new");
  set->Add(b);
  set->Add(unsaved);
  set->Add(c);
  EXPECT_TRUE(Object_Ref(set).Call("Delete").Is_Empty());
  EXPECT_EQ(set->Count(), 0);
  EXPECT_EQ(set->Name(), "named");
  EXPECT_EQ(Point_Rows(), 1);  // only a, which was removed before
  EXPECT_EQ(b->Id(), -1);
  // The unsaved member had no row to remove, yet it was reset like the stored ones.
  EXPECT_EQ(unsaved->Name(), "");
}

TEST_P(Point_Set_Storage, AFailingDeleteKeepsThatMemberAndThoseBeforeIt) {
  Store_Three();
  auto set = Geocoded_PointSet::Create();
  set->Load_from_Recordset(Open_Recordset(kAllInOrder));
  Db().Refuse("KEEP_SECOND", "BEFORE DELETE", "GEOCODED_POINTS", "OLD.NAME = 'second'");
  EXPECT_NE(Error_Number_Of([&] { set->Delete(); }), 0);
  // Members are deleted from last to first, each leaving the set once its row is gone. The third
  // went, the second was refused, and the first was never tried, so two members and two rows
  // remain.
  ASSERT_EQ(set->Count(), 2);
  EXPECT_EQ(set->Item(Variant(std::int32_t{2}))->Name(), "second");
  EXPECT_EQ(Point_Rows(), 2);
}

TEST(Point_Set_Limits, DeleteOfMoreThan32767MembersFailsBeforeTouchingAny) {
  auto set = Geocoded_PointSet::Create();
  auto p = Make_Point(1, 1, "shared");
  // 32768 is one more than a signed 16-bit integer can hold. One point added over and over is
  // enough, since each addition counts as a member.
  for (int i = 0; i < 32768; ++i) set->Add(p);
  EXPECT_EQ(Error_Number_Of([&] { set->Delete(); }), error_number::Overflow);
  EXPECT_EQ(set->Count(), 32768);
  // Delete resets even a point that was never stored, so the surviving name proves that no member
  // was reached.
  EXPECT_EQ(p->Name(), "shared");
}

INSTANTIATE_TEST_SUITE_P(Engines, Point_Set_Storage, test::All_Engines(), test::Engine_Name);

}  // namespace
}  // namespace morvek::places_test
