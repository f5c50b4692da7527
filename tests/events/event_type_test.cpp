// Event_Type: loading one row of EVENT_TYPES, resetting between loads, and conversion
// failures of its columns.

#include "morvek/event_type.hpp"

#include <gtest/gtest.h>

#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "storage/record_access.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

void Expect_Blank(const Event_Type& type) {
  EXPECT_EQ(type.Name(), "");
  EXPECT_EQ(type.Category_Id(), -1);
  EXPECT_EQ(type.Icon(), "");
}

class Event_Type_Test : public Database_Test {
 protected:
  void SetUp() override {
    Database_Test::SetUp();
    if (No_Database()) return;
    Insert_Event_Type(3, "Pothole", 10, "pothole.ico");
    Insert_Event_Type(7, "Deer", 20, "deer.ico");
    Insert_Event_Type(9, "Fallen tree", 20, "tree.ico");
  }
};

TEST(Event_Type_Fresh, ReadsAsNothingLoaded) {
  Expect_Blank(*Event_Type::Create());
  Object_Ref by_name = Create_Object("Morvek.Event_Type");
  EXPECT_EQ(by_name.Get("Category_Id").To_Long(), -1);
  EXPECT_EQ(by_name.Get("name").To_String(), "");
}

// Each load replaces all three fields; a miss clears what an earlier load put there.
TEST_P(Event_Type_Test, SuccessiveLoadsReplaceAndClear) {
  auto type = Event_Type::Create();
  ASSERT_TRUE(type->Load_by_Id(3));
  EXPECT_EQ(type->Name(), "Pothole");
  EXPECT_EQ(type->Category_Id(), 10);
  EXPECT_EQ(type->Icon(), "pothole.ico");

  ASSERT_TRUE(type->Load_by_Id(7));
  EXPECT_EQ(type->Name(), "Deer");
  EXPECT_EQ(type->Category_Id(), 20);
  EXPECT_EQ(type->Icon(), "deer.ico");

  EXPECT_TRUE(type->Load_by_Id(42));  // True although no row matched
  Expect_Blank(*type);
}

// The identifier is written with its sign: -5 finds nothing among positive numbers and
// finds a row that really has -5.
TEST_P(Event_Type_Test, NegativeIdentifierKeepsItsSign) {
  auto type = Event_Type::Create();
  EXPECT_TRUE(type->Load_by_Id(-5));
  Expect_Blank(*type);
  Insert_Event_Type(-5, "Minus five", 1, "");
  Insert_Event_Type(5, "Plus five", 2, "");
  type->Load_by_Id(-5);
  EXPECT_EQ(type->Name(), "Minus five");
}

TEST_P(Event_Type_Test, QueryLoadsItsFirstRowOrResets) {
  auto type = Event_Type::Create();
  type->Load_from_SQL("SELECT * FROM EVENT_TYPES WHERE EVENT_CATEGORY_ID = 20 ORDER BY NAME DESC");
  EXPECT_EQ(type->Name(), "Fallen tree");
  type->Load_from_SQL("SELECT * FROM EVENT_TYPES WHERE EVENT_TYPE_ID > 100");
  Expect_Blank(*type);
}

TEST_P(Event_Type_Test, RecordsetRowIsReadWithoutMovingIt) {
  auto connection = Connection::Create();
  connection->Open(Db().Connection_String());
  auto rs = Recordset::Create();
  rs->Open("SELECT * FROM EVENT_TYPES ORDER BY EVENT_TYPE_ID", Object_Ref(connection),
           Cursor_Static, Lock_Optimistic, Option_Text);
  rs->MoveNext();
  rs->MoveNext();
  auto type = Event_Type::Create();
  type->Load_from_Recordset(Object_Ref(rs));
  EXPECT_EQ(type->Name(), "Fallen tree");
  EXPECT_EQ(rs->Field_Value("EVENT_TYPE_ID").To_Long(), 9);  // still on the third row
  rs->MoveNext();
  type->Load_from_Recordset(Object_Ref(rs));  // at its end: reset
  Expect_Blank(*type);
  rs->Close();
  connection->Close();
}

// A failing column stops the load: earlier columns keep their values, later ones stay
// initial. NAME, EVENT_CATEGORY_ID and ICON are read in that order.
TEST_P(Event_Type_Test, BadColumnsFailTheLoadPartway) {
  struct Case {
    const char* values;  // NAME, EVENT_CATEGORY_ID, ICON
    std::int32_t error;
    const char* name;
    std::int32_t category;
  };
  const Case cases[] = {
      {"NULL, 1, 'i'", error_number::Invalid_Use_Of_Null, "", -1},
      {"'n', NULL, 'i'", error_number::Invalid_Use_Of_Null, "n", -1},
      {"'n', 1, NULL", error_number::Invalid_Use_Of_Null, "n", 1},
      // Values only SQLite stores in an integer column:
      {"'n', 'abc', 'i'", error_number::Type_Mismatch, "n", -1},
      {"'n', 3000000000, 'i'", error_number::Overflow, "n", -1},
  };
  std::int32_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    if (!Is_Sqlite() && c.error != error_number::Invalid_Use_Of_Null) continue;
    Exec("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) VALUES (" +
         std::to_string(++id) + ", " + c.values + ")");
    auto type = Event_Type::Create();
    type->Load_by_Id(3);  // something to be cleared first
    EXPECT_EQ(Error_Number_Of([&] { type->Load_by_Id(id); }), c.error);
    EXPECT_EQ(type->Name(), c.name);
    EXPECT_EQ(type->Category_Id(), c.category);
    EXPECT_EQ(type->Icon(), "");
  }
}

TEST_P(Event_Type_Test, ByNameMembersAndRejectedQuery) {
  Object_Ref type = Create_Object("Morvek.Event_Type");
  EXPECT_TRUE(type.Call("Load_by_Id", {Variant(std::int32_t{7})}).To_Boolean());
  EXPECT_EQ(type.Get("Name").To_String(), "Deer");
  EXPECT_EQ(type.Get("Icon").To_String(), "deer.ico");
  EXPECT_NE(
      Error_Number_Of([&] { type.Call("Load_from_SQL", {Variant("SELECT * FROM NO_SUCH")}); }), 0);
  EXPECT_EQ(Error_Number_Of([&] { type.Put("Name", Variant("x")); }),
            error_number::Member_Not_Found);  // read-only
}

INSTANTIATE_TEST_SUITE_P(Engines, Event_Type_Test, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
