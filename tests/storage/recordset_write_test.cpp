// Recordset writing: AddNew/Value/Update as one bound INSERT or UPDATE, the row read
// back, the stored forms of dates and Booleans, and the refusals that write nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "morvek/recordset.hpp"
#include "support/engine_database.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;

using test::Expect_Error;

// Changes rows through a Recordset on a SQLite test database, then checks the result both in the
// recordset's own fields and with separate SQL run by db_.Query. The usual path is to open a
// select, call AddNew if a row is to be added, assign fields and call Update. Assigned values stay
// pending in the recordset until Update, or a move to another row, sends them. Refused calls are
// matched by error number, and the table contents are then compared with what was there before.
class Recordset_Write : public ::testing::Test {
 protected:
  // An id that matches no row, such as -1, gives an empty recordset that still knows its table and
  // columns, which is all AddNew needs.
  std::shared_ptr<Recordset> Select_Reading(std::int32_t id) {
    return db_.Open("select * from GPS_READINGS WHERE GPS_READING_ID = " + std::to_string(id),
                    Lock_Pessimistic);
  }
  Engine_Database db_{Engine::SQLite, "recordset-write"};
};

TEST_F(Recordset_Write, AddNewInsertsBoundValuesAndReadsTheNewIdentifierBack) {
  auto rs = Select_Reading(-1);
  ASSERT_TRUE(rs->At_EOF());
  rs->AddNew();
  EXPECT_FALSE(rs->At_EOF());
  // Field names are matched without regard to case, so "gmt" and "Locked" reach GMT and LOCKED.
  // The .5 of the serial is half a day, which shows that the time part is stored too.
  rs->Set_Field_Value("gmt", Variant::Date(36892.5));
  rs->Set_Field_Value("Locked", Variant(true));
  rs->Set_Field_Value("Latitude", Variant(35.7339f));
  // An integer goes in, yet the query below prints 12.0, because the column stores its numbers as
  // REAL.
  rs->Set_Field_Value("SPEED", Variant(std::int32_t{12}));
  EXPECT_TRUE(rs->Field_Value("GPS_READING_ID").Is_Null());  // not assigned yet
  rs->Update();
  const std::int32_t id = rs->Field_Value("GPS_READING_ID").To_Long();
  EXPECT_GT(id, 0);
  EXPECT_EQ(rs->Field_Value("GMT").Type(), Variant_Type::Date);
  // Widening a float to SQLite's double and narrowing it again loses nothing, so exact equality is
  // the right check.
  EXPECT_EQ(rs->Field_Value("Latitude").To_Single(), 35.7339f);  // the float round-trips
  EXPECT_TRUE(rs->Field_Value("DIRECTION").Is_Null());           // never assigned: not written
  // Stored forms: dates as REAL serials, Booleans as -1.
  EXPECT_EQ(db_.Query("SELECT GPS_READING_ID, typeof(GMT), GMT, LOCKED, SPEED, "
                      "typeof(DIRECTION) FROM GPS_READINGS"),
            std::to_string(id) + "|real|36892.5|-1|12.0|null");
  // Next identifier is new even after the newest row is deleted.
  db_.Query("DELETE FROM GPS_READINGS");
  // With the table empty, a plain SQLite integer key would start from 1 again. The check at the
  // end therefore requires that identifiers of deleted rows are not reused.
  auto again = Select_Reading(-1);
  again->AddNew();
  again->Set_Field_Value("SPEED", Variant(1.0));
  again->Update();
  EXPECT_GT(again->Field_Value("GPS_READING_ID").To_Long(), id);
}

TEST_F(Recordset_Write, UpdateRewritesOnlyTheAssignedColumnsOfTheCurrentRow) {
  // The two rows differ only in their key, so an UPDATE that reached too many rows would show up
  // in row 6.
  db_.Query(
      "INSERT INTO GPS_READINGS VALUES (5, 36000, 1, 2, 3, 4, 0);"
      "INSERT INTO GPS_READINGS VALUES (6, 36000, 1, 2, 3, 4, 0);");
  auto rs = Select_Reading(5);
  rs->Set_Field_Value("Speed", Variant(9.5f));
  rs->Set_Field_Value("LOCKED", Variant(std::int32_t{1}));  // non-zero -> stored as -1
  EXPECT_EQ(rs->Field_Value("SPEED").To_Double(), 9.5);     // pending value is visible
  rs->Update();
  EXPECT_EQ(db_.Query("SELECT * FROM GPS_READINGS ORDER BY 1"),
            "5|36000|1.0|2.0|9.5|4.0|-1\n6|36000|1.0|2.0|3.0|4.0|0");
  // The type follows the column and not the assigned value: an integer 1 went in and a Boolean
  // comes back.
  EXPECT_EQ(rs->Field_Value("LOCKED").Type(), Variant_Type::Boolean);
}

TEST_F(Recordset_Write, TextIsStoredLiterallyThroughParameters) {
  // The apostrophe would end an SQL literal and the semicolon would start a second statement if
  // the text were pasted into the INSERT.
  const std::string hostile = "O'Brien\"); DROP TABLE GEOCODED_POINTS; --";
  // WHERE 0 is false for every row, so this opens empty and serves only for adding.
  auto rs = db_.Open("SELECT * FROM GEOCODED_POINTS WHERE 0", Lock_Optimistic);
  rs->AddNew();
  rs->Set_Field_Value("Name", Variant(hostile));
  rs->Update();
  EXPECT_EQ(db_.Query("SELECT NAME FROM GEOCODED_POINTS"), hostile);
}

TEST_F(Recordset_Write, RefusedWritesLeaveTheTableAsItWas) {
  db_.Query("INSERT INTO GPS_READINGS VALUES (5, 36000, 1, 2, 3, 4, 0);");
  const std::string before = db_.Query("SELECT * FROM GPS_READINGS");

  // No current row: the "row vanished" case of a save.
  Expect_Error(database_error::No_Current_Record,
               [&] { Select_Reading(77)->Set_Field_Value("GMT", Variant::Date(1)); });
  // The row disappears between the select and the write.
  {
    auto rs = Select_Reading(5);
    db_.Query("DELETE FROM GPS_READINGS WHERE GPS_READING_ID = 5");
    // The assignment still succeeds, because the recordset holds the row it read earlier. Only
    // Update finds that no stored row matches the key.
    rs->Set_Field_Value("SPEED", Variant(1.0));
    Expect_Error(database_error::No_Current_Record, [&] { rs->Update(); });
    // A count of 0 shows that the failed Update did not insert the row instead.
    EXPECT_EQ(db_.Query("SELECT count(*) FROM GPS_READINGS"), "0");
    // Puts back exactly the row deleted above, so that the last comparison with `before` holds.
    db_.Query("INSERT INTO GPS_READINGS VALUES (5, 36000, 1, 2, 3, 4, 0);");
  }
  // Read-only recordsets, values that do not fit their columns, unknown columns.
  Expect_Error(database_error::Not_Updatable,
               [&] { db_.Open("SELECT * FROM GPS_READINGS", Lock_ReadOnly)->AddNew(); });
  Expect_Error(database_error::Not_Updatable, [&] {
    db_.Open("SELECT * FROM GPS_READINGS", Lock_ReadOnly)->Set_Field_Value("SPEED", Variant(1.0));
  });
  Expect_Error(error_number::Type_Mismatch,
               [&] { Select_Reading(5)->Set_Field_Value("LATITUDE", Variant("north")); });
  Expect_Error(error_number::Type_Mismatch,
               [&] { Select_Reading(5)->Set_Field_Value("GMT", Variant("not a date")); });
  Expect_Error(database_error::Column_Not_Found,
               [&] { Select_Reading(5)->Set_Field_Value("ALTITUDE", Variant(1.0)); });
  // A constraint of the table: the CHECK on the identifier range.
  try {
    auto rs = Select_Reading(-1);
    rs->AddNew();
    // The value fits the column's type, so the recordset accepts it and the refusal comes from
    // SQLite during Update.
    rs->Set_Field_Value("GPS_READING_ID", Variant(std::int32_t{0}));
    rs->Update();
    ADD_FAILURE();
  } catch (const Database_Error& e) {
    EXPECT_EQ(e.Number(), error_number::Database);
    // This is the extended SQLite code, which tells a CHECK failure from other constraint
    // failures, while Number() stays the general database error.
    EXPECT_EQ(e.Engine_Code(), SQLITE_CONSTRAINT_CHECK);
    EXPECT_NE(e.Description().find("CHECK constraint failed"), std::string::npos);
  }
  EXPECT_EQ(db_.Query("SELECT * FROM GPS_READINGS"), before);
}

TEST_F(Recordset_Write, QueriesThatDoNotNameOneTableOrItsKeyCannotChangeRows) {
  db_.Query(
      "INSERT INTO GEOCODED_POINTS VALUES (1, 'a', 1, 2);"
      "INSERT INTO GPS_READINGS VALUES (1, 36000, 1, 2, 3, 4, 0);");
  // The first query names two tables and the second names none, so neither tells AddNew where a
  // row should go.
  Expect_Error(database_error::Not_Updatable, [&] {
    db_.Open("SELECT * FROM GEOCODED_POINTS, GPS_READINGS", Lock_Optimistic)->AddNew();
  });
  Expect_Error(database_error::Not_Updatable,
               [&] { db_.Open("SELECT 1 AS X", Lock_Optimistic)->AddNew(); });
  // Without its key a row cannot be found again to change it; adding still works.
  auto names = db_.Open("SELECT NAME FROM GEOCODED_POINTS", Lock_Optimistic);
  Expect_Error(database_error::Not_Updatable,
               [&] { names->Set_Field_Value("NAME", Variant("b")); });
  // The refused assignment leaves the recordset usable: the same object now adds a row.
  names->AddNew();
  names->Set_Field_Value("NAME", Variant("c"));
  names->Update();
  // A computed column cannot be written.
  auto computed = db_.Open("SELECT *, NAME || '!' AS LOUD FROM GEOCODED_POINTS", Lock_Optimistic);
  Expect_Error(database_error::Not_Updatable,
               [&] { computed->Set_Field_Value("LOUD", Variant("x")); });
  // The 'a' is unchanged and only 'c' was added, so both refused assignments wrote nothing.
  EXPECT_EQ(db_.Query("SELECT group_concat(NAME) FROM GEOCODED_POINTS"), "a,c");
}

TEST_F(Recordset_Write, MovingWritesThePendingChangeAndCancelDropsIt) {
  db_.Query(
      "INSERT INTO GEOCODED_POINTS VALUES (1, 'a', 1, 2);"
      "INSERT INTO GEOCODED_POINTS VALUES (2, 'b', 1, 2);");
  auto rs = db_.Open("SELECT * FROM GEOCODED_POINTS ORDER BY 1", Lock_Optimistic);
  rs->Set_Field_Value("NAME", Variant("A"));
  // No Update is called for "A"; the move itself must write it, as the final query confirms.
  rs->MoveNext();
  rs->Set_Field_Value("NAME", Variant("B"));
  rs->CancelUpdate();
  // After the cancel the field shows the stored value again and not the dropped "B".
  EXPECT_EQ(rs->Field_Value("NAME").To_String(), "b");
  EXPECT_EQ(db_.Query("SELECT group_concat(NAME) FROM GEOCODED_POINTS"), "A,b");
}

TEST_F(Recordset_Write, FieldObjectsWriteByName) {
  // Reaches the recordset by member names given as strings, not through the C++ class.
  const Object_Ref rs = Create_Object("Morvek.Recordset");
  // Set before Open. The -1 in Open's lock position must not make the recordset read-only, or
  // AddNew would be refused.
  rs.Put("LockType", Variant(std::int32_t{Lock_Pessimistic}));
  rs.Call("Open", {Variant("SELECT * FROM GEOCODED_POINTS WHERE GEOCODED_POINT_ID = -1"),
                   Variant(db_.Connection_String()), Variant(-1), Variant(-1), Variant(-1)});
  rs.Call("AddNew");
  rs.Get("Fields")
      .To_Object()
      .Call("Item", {Variant("name")})
      .To_Object()
      .Put("Value", Variant("p"));
  rs.Call("Update");
  // Passing the field name as an argument of Fields reaches the same object as calling Item on it.
  EXPECT_GT(rs.Get("Fields", {Variant("GEOCODED_POINT_ID")}).To_Object().Get("Value").To_Long(), 0);
  EXPECT_EQ(db_.Query("SELECT NAME FROM GEOCODED_POINTS"), "p");
}

}  // namespace
}  // namespace morvek
