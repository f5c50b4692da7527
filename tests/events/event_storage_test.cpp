// Geocoded_Event storage: save (reading first, insert then update), the changed flag,
// shared readings, load with its reading, delete, and bad rows.

#include <gtest/gtest.h>

#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

using Event_Storage_Test = Database_Test;

// An Id of -1 marks an event with no row yet. Save returns True only when it wrote something, so
// the test reads both the return value and the row counts to tell insert, no write and update
// apart.
TEST_P(Event_Storage_Test, SaveInsertsOnceThenUpdatesTheSameRow) {
  auto event = Geocoded_Event::Create();
  event->Set_Name("only a name");
  EXPECT_TRUE(event->Save());
  ASSERT_NE(event->Id(), -1);
  EXPECT_FALSE(event->Changed());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 1);
  // Its reading was never changed: not stored, and the row says so with -1.
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 0);
  EXPECT_EQ(Query_Int("SELECT GPS_READING_ID FROM GEOCODED_EVENTS"), -1);

  EXPECT_FALSE(event->Save());  // nothing changed: nothing written
  // The quotes, the ampersand and the SQL-like text must come back unchanged, so they have to
  // reach the table as plain data. An unchanged Id and a count of 1 show that this Save updated
  // the row and did not add another.
  const std::int32_t id = event->Id();
  event->Set_Observer("O'Brien & \"Sons\"");
  event->Set_Notes("it's; DROP TABLE GPS_READINGS; --");
  EXPECT_TRUE(event->Save());
  EXPECT_EQ(event->Id(), id);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 1);
  EXPECT_EQ(Query_Text("SELECT OBSERVER_MONIKER FROM GEOCODED_EVENTS"), "O'Brien & \"Sons\"");
  EXPECT_EQ(Query_Text("SELECT Notes FROM GEOCODED_EVENTS"), "it's; DROP TABLE GPS_READINGS; --");
}

// Save goes by the event's own changed flag, and a change made through GPS() sets only the
// reading's flag. The event was just saved, so Save returns False and the new latitude of 50 stays
// in memory, still marked changed, while the table keeps 35.5.
TEST_P(Event_Storage_Test, ReadingChangedOnlyThroughTheGetterIsNotWritten) {
  auto event = Save_Event("Ann", 3, "first");
  const auto readings = Count_Rows("GPS_READINGS");
  event->GPS()->Set_Latitude(50.0f);
  EXPECT_FALSE(event->Save());
  EXPECT_TRUE(event->GPS()->Changed());
  EXPECT_EQ(Count_Rows("GPS_READINGS"), readings);
  EXPECT_EQ(Count_Rows("GPS_READINGS WHERE LATITUDE = 35.5"), 1);
}

TEST_P(Event_Storage_Test, SavedEventLoadsBackWithItsReading) {
  // 37000.25 has an exact binary form, so the GMT can be compared for equality after its trip
  // through the database.
  auto saved = Save_Event("Ann", 3, "pothole", 37000.25);
  auto loaded = Geocoded_Event::Create();
  EXPECT_TRUE(loaded->Load_by_Id(saved->Id()));
  EXPECT_EQ(loaded->Id(), saved->Id());
  EXPECT_EQ(loaded->Name(), "pothole");
  EXPECT_EQ(loaded->Observer(), "Ann");
  EXPECT_EQ(loaded->Event_Type(), 3);
  EXPECT_FALSE(loaded->Changed());
  EXPECT_EQ(loaded->GPS()->Id(), saved->GPS()->Id());
  EXPECT_EQ(loaded->GPS()->GMT(), 37000.25);
  EXPECT_FALSE(loaded->GPS()->Changed());
  // Equals takes a Variant, so the saved event is wrapped in an object reference first. The two
  // events are separate objects that hold equal values.
  Variant other{Object_Ref(saved)};
  EXPECT_TRUE(loaded->Equals(other));
}

// Copy_To makes both events refer to one reading object. The first Save stores that reading and
// gives it its Id; by the second Save it is no longer changed, so only its Id is written into the
// second event's row. That leaves two event rows, one reading row and one distinct GPS_READING_ID.
TEST_P(Event_Storage_Test, EventsSharingOneReadingStoreItOnce) {
  auto first = Geocoded_Event::Create();
  first->Set_Name("first");
  first->GPS()->Set_Latitude(10.0f);
  auto second = Geocoded_Event::Create();
  Variant target{Object_Ref(second)};
  first->Copy_To(target);
  second->Set_Name("second");
  first->Save();
  second->Save();
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 1);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 2);
  EXPECT_EQ(Query_Int("SELECT COUNT(DISTINCT GPS_READING_ID) FROM GEOCODED_EVENTS"), 1);
  EXPECT_EQ(Query_Int("SELECT MIN(GPS_READING_ID) FROM GEOCODED_EVENTS"), first->GPS()->Id());
}

TEST_P(Event_Storage_Test, DeleteRemovesTheRowKeepsTheReadingAndBlanks) {
  // Delete returns False here because there was no row to remove, yet it still blanks the event:
  // the name is gone and the changed flag is cleared.
  auto fresh = Geocoded_Event::Create();
  fresh->Set_Name("never stored");
  EXPECT_FALSE(fresh->Delete());
  EXPECT_FALSE(fresh->Changed());
  EXPECT_EQ(fresh->Name(), "");

  auto event = Save_Event("Ann", 3, "gone");
  // Holding the old reading lets the test see that Delete gives the event another reading object,
  // so whoever still shares the old one keeps it. The stored reading row stays too.
  auto old_reading = event->GPS();
  EXPECT_TRUE(event->Delete());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 0);
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 1);
  EXPECT_EQ(event->Id(), -1);
  EXPECT_EQ(event->Observer(), "");
  EXPECT_EQ(event->Event_Type(), 0);
  EXPECT_NE(event->GPS(), old_reading);
  // A blanked event counts as unchanged, so saving it does not bring an empty row back.
  EXPECT_FALSE(event->Save());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 0);
}

TEST_P(Event_Storage_Test, LoadOfAMissingIdBlanksAndLeavesTheOldReadingAlone) {
  auto event = Save_Event("Ann", 3, "held");
  auto held = event->GPS();
  // The table holds a single event, so its Id plus 100 matches nothing. The load still returns
  // True; an Id of -1 is what tells the caller that no row was found.
  EXPECT_TRUE(event->Load_by_Id(event->Id() + 100));
  EXPECT_EQ(event->Id(), -1);
  EXPECT_EQ(event->Name(), "");
  EXPECT_NE(event->GPS(), held);
  EXPECT_EQ(held->Latitude(), 35.5f);
  EXPECT_NE(held->Id(), -1);
}

// The row is gone, so the write finds no current row: an error, and since the reading
// and the event are saved in one transaction, the reading's update is undone with it and
// both objects are still marked changed.
TEST_P(Event_Storage_Test, SaveOfAnEventWhoseRowVanishedFails) {
  auto event = Save_Event("Ann", 3, "orphan");
  const std::int32_t reading_id = event->GPS()->Id();
  // Deleting the row directly leaves the object with its old Id, so the next Save tries an update
  // and not an insert.
  Exec("DELETE FROM GEOCODED_EVENTS");
  event->Set_Name("renamed");
  event->GPS()->Set_Speed(4.0f);
  EXPECT_EQ(Error_Number_Of([&] { event->Save(); }), database_error::No_Current_Record);
  EXPECT_TRUE(event->Changed());
  EXPECT_TRUE(event->GPS()->Changed());
  EXPECT_EQ(event->GPS()->Id(), reading_id);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 0);
  // The reading is written before the event, so a speed of 4 would remain here if the failed event
  // write did not undo it.
  EXPECT_EQ(Query_Int("SELECT SPEED FROM GPS_READINGS"), 0);
}

// The reading and the event are one write: whichever of their statements the database
// refuses, neither row changes and both objects keep their Id and changed flag; once the
// refusal is gone the same objects save both.
TEST_P(Event_Storage_Test, ReadingAndEventAreWrittenTogetherOrNotAtAll) {
  struct Case {
    const char* what;
    bool stored_before;  // the pair was saved once already (the failing write is an update)
    const char* timing;
    const char* table;
  };
  const Case cases[] = {
      {"new reading refused", false, "BEFORE INSERT", "GPS_READINGS"},
      {"new event refused after its reading", false, "BEFORE INSERT", "GEOCODED_EVENTS"},
      {"reading update refused", true, "BEFORE UPDATE", "GPS_READINGS"},
      {"event update refused after its reading's", true, "BEFORE UPDATE", "GEOCODED_EVENTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM GEOCODED_EVENTS; DELETE FROM GPS_READINGS");
    // A pair stored before starts with real Ids and fails on its updates; a new pair starts with
    // both Ids at -1 and fails on its inserts. The two setters below mark both objects as changed
    // in either case.
    auto event = c.stored_before ? Save_Event("Ann", 3, "pair") : Geocoded_Event::Create();
    const std::int32_t event_id = event->Id();
    const std::int32_t reading_id = event->GPS()->Id();
    event->Set_Name("changed");
    event->GPS()->Set_Speed(9.0f);
    Db().Refuse("REFUSE", c.timing, c.table);
    // In the second case the reading's insert succeeds before the event's is refused. The
    // reading's Id must still read -1 afterwards and its table must be empty, or a later Save
    // would point at a row that was rolled back.
    EXPECT_EQ(Error_Number_Of([&] { event->Save(); }), error_number::Database);
    EXPECT_EQ(event->Id(), event_id);
    EXPECT_EQ(event->GPS()->Id(), reading_id);
    EXPECT_TRUE(event->Changed());
    EXPECT_TRUE(event->GPS()->Changed());
    EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), c.stored_before ? 1 : 0);
    EXPECT_EQ(Count_Rows("GPS_READINGS"), c.stored_before ? 1 : 0);
    EXPECT_EQ(Count_Rows("GPS_READINGS WHERE SPEED = 9"), 0);

    Db().Allow("REFUSE");
    // The retry depends on what the failure left behind: without the changed flags Save would skip
    // the write, and with a wrong Id it would update a row that does not exist.
    EXPECT_TRUE(event->Save());
    EXPECT_FALSE(event->Changed());
    EXPECT_FALSE(event->GPS()->Changed());
    // A new event receives its Id only in this Save, so there is no earlier one to compare with.
    if (c.stored_before) {
      EXPECT_EQ(event->Id(), event_id);
    }
    EXPECT_EQ(Query_Int("SELECT GPS_READING_ID FROM GEOCODED_EVENTS WHERE NAME = 'changed'"),
              event->GPS()->Id());
    EXPECT_EQ(Query_Int("SELECT SPEED FROM GPS_READINGS"), 9);
  }
}

TEST_P(Event_Storage_Test, SaveWithAnEmptyReadingRaisesAndWritesNothing) {
  auto event = Geocoded_Event::Create();
  // Set_GPS accepts an empty reading; the error comes only when Save needs it, before any event
  // row is written.
  event->Set_GPS(nullptr);
  EXPECT_EQ(Error_Number_Of([&] { event->Save(); }), error_number::Object_Not_Set);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 0);
  EXPECT_TRUE(event->Changed());
}

// Columns are read in the order GEOCODED_EVENT_ID, NAME, OBSERVER_MONIKER, EVENT_TYPE_ID,
// Notes, GPS_READING_ID; the first bad one stops the load before the reading is loaded.
TEST_P(Event_Storage_Test, BadColumnsFailTheLoadPartway) {
  // The reading is really stored, so a reading Id of -1 after a failed load means the load stopped
  // early, not that the reading was missing.
  auto reading = GPS_Reading::Create();
  reading->Set_Latitude(1.0f);
  reading->Save();
  const std::string rid = std::to_string(reading->Id());
  struct Case {
    const char* what;
    std::string values;  // NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, Notes, GPS_READING_ID
    std::int32_t error;
    const char* name;
    const char* observer;
  };
  // 40000 fits the column but not the 16-bit Event_Type, whose largest value is 32767, so the row
  // can be inserted and the overflow arises only in the load.
  const Case cases[] = {
      {"null name", "NULL, 'o', 1, 'n', " + rid, error_number::Invalid_Use_Of_Null, "", ""},
      {"null observer", "'a', NULL, 1, 'n', " + rid, error_number::Invalid_Use_Of_Null, "a", ""},
      {"type beyond 16 bits", "'a', 'o', 40000, 'n', " + rid, error_number::Overflow, "a", "o"},
      {"null notes", "'a', 'o', 1, NULL, " + rid, error_number::Invalid_Use_Of_Null, "a", "o"},
      {"null reading id", "'a', 'o', 1, 'n', NULL", error_number::Invalid_Use_Of_Null, "a", "o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM GEOCODED_EVENTS");
    Exec(
        "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, Notes, "
        "GPS_READING_ID) VALUES (" +
        c.values + ")");
    auto event = Geocoded_Event::Create();
    EXPECT_EQ(Error_Number_Of([&] { event->Load_from_SQL("SELECT * FROM GEOCODED_EVENTS"); }),
              c.error);
    // The Id column comes before the bad ones, so a partly loaded event already carries the row's
    // Id. Its changed flag stays clear even so.
    EXPECT_NE(event->Id(), -1);
    EXPECT_EQ(event->Name(), c.name);
    EXPECT_EQ(event->Observer(), c.observer);
    EXPECT_EQ(event->GPS()->Id(), -1);  // the reading was not loaded
    EXPECT_FALSE(event->Changed());
  }
}

// The same storage members reached by name, with arguments and results passed as Variants. The
// second Save returns False because nothing changed, and the second Delete because the first one
// reset the Id.
TEST_P(Event_Storage_Test, ByNameStorageMembers) {
  Object_Ref event = Create_Object("Morvek.Geocoded_Event");
  event.Put("Name", Variant("by name"));
  event.Put("Event_Type", Variant(std::int16_t{-7}));
  EXPECT_TRUE(event.Call("Save").To_Boolean());
  EXPECT_FALSE(event.Call("Save").To_Boolean());
  const std::int32_t id = event.Get("Id").To_Long();
  Object_Ref loaded = Create_Object("Morvek.Geocoded_Event");
  EXPECT_TRUE(loaded.Call("Load_by_Id", {Variant(id)}).To_Boolean());
  EXPECT_EQ(loaded.Get("Event_Type").To_Integer(), -7);
  EXPECT_TRUE(loaded.Call("Delete").To_Boolean());
  EXPECT_FALSE(loaded.Call("Delete").To_Boolean());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 0);
}

// Runs each parameterized test above once for every engine that All_Engines() gives.
INSTANTIATE_TEST_SUITE_P(Engines, Event_Storage_Test, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
