// GPS_Reading storage on every engine: when Save writes and what, loading by id, query and
// recordset, Delete, and the failures that must leave rows and readings intact. Rows are
// checked through the library's Recordset and from outside the library.

#include <gtest/gtest.h>

#include <cstring>

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_test.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Expect_Error;

bool Same_Bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Expect_Initial(const GPS_Reading& r) {
  EXPECT_EQ(r.Id(), -1);
  EXPECT_EQ(r.Latitude(), 0.0f);
  EXPECT_EQ(r.Longitude(), 0.0f);
  EXPECT_EQ(r.Speed(), 0.0f);
  EXPECT_EQ(r.Direction(), 0.0f);
  EXPECT_EQ(r.GMT(), GPS_Reading::Initial_GMT);
  EXPECT_FALSE(r.Locked());
  EXPECT_FALSE(r.Changed());
}

class Reading_Storage : public test::Engine_Test {
 protected:
  std::string Rows() const { return Db().Rows("SELECT * FROM GPS_READINGS ORDER BY 1"); }
  std::string Count() const { return Db().Text("SELECT count(*) FROM GPS_READINGS"); }
  // A stored reading with distinctive values; returns its id.
  std::int32_t Store(float latitude = 35.7339f) {
    auto r = GPS_Reading::Create();
    r->Set_Latitude(latitude);
    r->Set_Longitude(-78.7478f);
    r->Set_Speed(12.5f);
    r->Set_Direction(271.25f);
    r->Set_GMT(36892.52400462963);
    r->Set_Locked(true);
    EXPECT_TRUE(r->Save());
    return r->Id();
  }
};

TEST_P(Reading_Storage, SaveWritesOnlyWhenChangedAndInsertsThenUpdatesOneRow) {
  auto r = GPS_Reading::Create();
  EXPECT_FALSE(r->Save());  // never set: nothing to write
  EXPECT_EQ(r->Id(), -1);
  EXPECT_EQ(Count(), "0");

  r->Set_Latitude(1.5f);
  EXPECT_TRUE(r->Save());
  const std::int32_t id = r->Id();
  EXPECT_GT(id, 0);
  EXPECT_FALSE(r->Changed());
  EXPECT_EQ(Rows(), std::to_string(id) + "|36892|1.5|0|0|0|0");

  // Unchanged: a second Save does not write (it would overwrite this outside change).
  Db().Exec("UPDATE GPS_READINGS SET SPEED = 99");
  EXPECT_FALSE(r->Save());
  EXPECT_EQ(Db().Text("SELECT SPEED FROM GPS_READINGS"), "99");

  r->Set_Speed(7.0f);
  EXPECT_TRUE(r->Save());
  EXPECT_EQ(r->Id(), id);
  EXPECT_EQ(Rows(), std::to_string(id) + "|36892|1.5|0|7|0|0");
}

TEST_P(Reading_Storage, ValuesRoundTripExactlyInTheirStoredForms) {
  const std::int32_t id = Store();
  EXPECT_EQ(Db().Rows("SELECT GMT, LOCKED FROM GPS_READINGS"), "36892.52400462963|-1");
  if (Is_Sqlite()) {
    EXPECT_EQ(Db().Text("SELECT typeof(GMT) FROM GPS_READINGS"), "real");
  }
  auto r = GPS_Reading::Create();
  EXPECT_TRUE(r->Load_by_Id(id));
  EXPECT_EQ(r->Id(), id);
  EXPECT_TRUE(Same_Bits(r->Latitude(), 35.7339f));
  EXPECT_TRUE(Same_Bits(r->Longitude(), -78.7478f));
  EXPECT_TRUE(Same_Bits(r->Speed(), 12.5f));
  EXPECT_TRUE(Same_Bits(r->Direction(), 271.25f));
  EXPECT_EQ(r->GMT(), 36892.52400462963);
  EXPECT_TRUE(r->Locked());
  EXPECT_FALSE(r->Changed());
}

TEST_P(Reading_Storage, EveryPropertyChangeOfALoadedReadingUpdatesItsRow) {
  const std::int32_t id = Store();
  struct Change {
    const char* column;
    void (*apply)(GPS_Reading&);
    const char* stored;
  };
  const Change changes[] = {
      {"LATITUDE", [](GPS_Reading& r) { r.Set_Latitude(-10.25f); }, "-10.25"},
      {"LONGITUDE", [](GPS_Reading& r) { r.Set_Longitude(200.0f); }, "200"},
      {"SPEED", [](GPS_Reading& r) { r.Set_Speed(0.5f); }, "0.5"},
      {"DIRECTION", [](GPS_Reading& r) { r.Set_Direction(400.0f); }, "400"},
      {"GMT", [](GPS_Reading& r) { r.Set_GMT(40000.25); }, "40000.25"},
      {"LOCKED", [](GPS_Reading& r) { r.Set_Locked(false); }, "0"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.column);
    auto r = GPS_Reading::Create();
    r->Load_by_Id(id);
    EXPECT_FALSE(r->Changed());
    c.apply(*r);
    EXPECT_TRUE(r->Save());
    EXPECT_EQ(Db().Text(std::string("SELECT ") + c.column + " FROM GPS_READINGS"), c.stored);
  }
  EXPECT_EQ(Count(), "1");
}

TEST_P(Reading_Storage, LoadingFindsTheFirstRowOrLeavesTheReadingInitial) {
  Store(1.0f);
  const std::int32_t second = Store(2.0f);
  Store(3.0f);
  auto r = GPS_Reading::Create();
  r->Load_from_SQL("SELECT * FROM GPS_READINGS ORDER BY LATITUDE DESC");
  EXPECT_EQ(r->Latitude(), 3.0f);

  EXPECT_TRUE(r->Load_by_Id(second));
  EXPECT_EQ(r->Latitude(), 2.0f);
  EXPECT_TRUE(r->Load_by_Id(12345));  // no such row: still True, and the reading is reset
  Expect_Initial(*r);
  r->Load_by_Id(second);
  EXPECT_TRUE(r->Load_by_Id(-5));
  Expect_Initial(*r);

  // From an open recordset: the current row, which is not moved; at its end, a reset.
  auto rs = Db().Open("SELECT * FROM GPS_READINGS ORDER BY LATITUDE");
  rs->MoveNext();
  r->Load_from_Recordset(Object_Ref(rs));
  EXPECT_EQ(r->Latitude(), 2.0f);
  EXPECT_EQ(rs->Field_Value("LATITUDE").To_Single(), 2.0f);
  rs->MoveNext();
  rs->MoveNext();
  r->Set_Speed(4.0f);
  r->Load_from_Recordset(Object_Ref(rs));
  Expect_Initial(*r);
}

TEST_P(Reading_Storage, DeleteRemovesTheRowOnceAndResetsTheReading) {
  const std::int32_t keep = Store(1.0f);
  auto r = GPS_Reading::Create();
  r->Load_by_Id(Store(2.0f));
  EXPECT_TRUE(r->Delete());
  Expect_Initial(*r);
  EXPECT_EQ(Db().Text("SELECT GPS_READING_ID FROM GPS_READINGS"), std::to_string(keep));
  EXPECT_FALSE(r->Delete());  // not stored any more
  EXPECT_FALSE(r->Save());    // reset: nothing to write

  auto unsaved = GPS_Reading::Create();
  unsaved->Set_Latitude(5.0f);
  EXPECT_FALSE(unsaved->Delete());
  Expect_Initial(*unsaved);

  // A stored reading whose row is already gone: True all the same.
  auto gone = GPS_Reading::Create();
  gone->Load_by_Id(keep);
  Db().Exec("DELETE FROM GPS_READINGS");
  EXPECT_TRUE(gone->Delete());
  EXPECT_EQ(gone->Id(), -1);
}

TEST_P(Reading_Storage, SaveOfAReadingWhoseRowVanishedWritesNothingAndStaysChanged) {
  auto r = GPS_Reading::Create();
  r->Load_by_Id(Store());
  Db().Exec("DELETE FROM GPS_READINGS");
  r->Set_Speed(3.0f);
  Expect_Error(database_error::No_Current_Record, [&] { r->Save(); });
  EXPECT_TRUE(r->Changed());
  EXPECT_NE(r->Id(), -1);
  EXPECT_EQ(Count(), "0");  // not inserted again under a new identifier
}

TEST_P(Reading_Storage, BadColumnValuesStopTheLoadPartWay) {
  Db().Exec(
      "INSERT INTO GPS_READINGS VALUES (1, 36900.5, 10, 20, NULL, 40, TRUE);"
      "INSERT INTO GPS_READINGS VALUES (3, 36900.5, 1e300, 20, 30, 40, TRUE);");
  // Text in a number column: only SQLite stores it.
  if (Is_Sqlite())
    Db().Exec("INSERT INTO GPS_READINGS VALUES (2, 36900.5, 'north', 20, 30, 40, -1)");
  auto r = GPS_Reading::Create();
  Expect_Error(error_number::Invalid_Use_Of_Null, [&] { r->Load_by_Id(1); });
  EXPECT_EQ(r->Id(), 1);  // read before the failing column
  EXPECT_EQ(r->GMT(), 36900.5);
  EXPECT_EQ(r->Longitude(), 20.0f);
  EXPECT_EQ(r->Speed(), 0.0f);  // the failing column and those after it stay initial
  EXPECT_EQ(r->Direction(), 0.0f);
  EXPECT_FALSE(r->Locked());
  EXPECT_FALSE(r->Changed());

  if (Is_Sqlite()) {
    Expect_Error(error_number::Type_Mismatch, [&] { r->Load_by_Id(2); });
    EXPECT_EQ(r->Id(), 2);
    EXPECT_EQ(r->Latitude(), 0.0f);
  }
  Expect_Error(error_number::Overflow, [&] { r->Load_by_Id(3); });

  // A query without a needed column: the error names it.
  try {
    r->Load_from_SQL("SELECT GPS_READING_ID FROM GPS_READINGS");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), database_error::Column_Not_Found);
    EXPECT_NE(e.Description().find("GMT"), std::string::npos);
  }
}

TEST_P(Reading_Storage, FailuresBeforeTheRowIsReadLeaveTheReadingAsItWas) {
  const std::int32_t id = Store();
  auto r = GPS_Reading::Create();
  r->Load_by_Id(id);
  r->Set_Speed(1.0f);
  Expect_Error(error_number::Database, [&] { r->Load_from_SQL("SELECT * FROM NO_SUCH_TABLE"); });
  EXPECT_EQ(r->Id(), id);
  EXPECT_EQ(r->Speed(), 1.0f);
  EXPECT_TRUE(r->Changed());

  // A database that cannot be opened: every operation fails, nothing changes.
  const std::string text = detail::Get_Connection_String();
  detail::Set_Connection_String(Db().Unreachable_Connection_String());
  Expect_Error(error_number::Database, [&] { r->Save(); });
  Expect_Error(error_number::Database, [&] { r->Load_by_Id(id); });
  Expect_Error(error_number::Database, [&] { r->Delete(); });
  detail::Set_Connection_String(text);
  EXPECT_EQ(r->Id(), id);
  EXPECT_EQ(r->Speed(), 1.0f);
  EXPECT_TRUE(r->Changed());
  EXPECT_EQ(Db().Text("SELECT SPEED FROM GPS_READINGS"), "12.5");
  EXPECT_TRUE(r->Save());  // the change is still there to be saved
  EXPECT_EQ(Db().Text("SELECT SPEED FROM GPS_READINGS"), "1");
}

TEST_P(Reading_Storage, ByNameMembersWorkWithAByNameRecordset) {
  const Object_Ref reading = Create_Object("Morvek.GPS_Reading");
  reading.Put("Latitude", Variant(8.0f));
  EXPECT_TRUE(reading.Call("Save").To_Boolean());
  const std::int32_t id = reading.Get("Id").To_Long();
  const Object_Ref rs = Create_Object("Morvek.Recordset");
  rs.Call("Open", {Variant("SELECT * FROM GPS_READINGS"), Variant(Db().Connection_String())});
  const Object_Ref copy = Create_Object("Morvek.GPS_Reading");
  copy.Call("Load_from_Recordset", {Variant(rs)});
  EXPECT_EQ(copy.Get("Id").To_Long(), id);
  EXPECT_EQ(copy.Get("Latitude").To_Single(), 8.0f);
  EXPECT_TRUE(copy.Call("Delete").To_Boolean());
  EXPECT_EQ(Count(), "0");
}

INSTANTIATE_TEST_SUITE_P(Engines, Reading_Storage, test::All_Engines(), test::Engine_Name);

}  // namespace
}  // namespace morvek
