// Saves on tables that do not fit the saves' own statements (a column missing, an
// identifier that names two rows) fail as a save through a recordset fails, with its
// error, write nothing and leave the objects as they were: on each engine, with the
// statements kept from a save before the tables changed and on a new connection.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/fix.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "support/database_test.hpp"

namespace morvek::test {
namespace {

class Misfit_Tables : public Database_Test {};

std::string Save_Outcome(Geocoded_Event& event) {
  try {
    event.Save();
    return "saved";
  } catch (const Error& e) {
    return std::to_string(e.Number()) + ": " + e.Description();
  }
}

TEST_P(Misfit_Tables, SavesFailAsThroughARecordsetAndChangeNothing) {
  if (No_Database()) return;
  struct Change {
    const char* what;
    const char* sqlite;
    const char* postgresql;
    bool stored;  // the event saved is a stored one (an update), else a new one
    const char* failure;
  };
  const Change changes[] = {
      {"readings without LOCKED", "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED",
       "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED", false, "3265: Column not found: Locked"},
      {"events without NOTES", "ALTER TABLE GEOCODED_EVENTS DROP COLUMN NOTES",
       "ALTER TABLE GEOCODED_EVENTS DROP COLUMN NOTES", true, "3265: Column not found: Notes"},
      {"a reading number that names two rows",
       "CREATE TABLE R2 AS SELECT * FROM GPS_READINGS; INSERT INTO R2 SELECT * FROM R2; "
       "DROP TABLE GPS_READINGS; ALTER TABLE R2 RENAME TO GPS_READINGS",
       "ALTER TABLE GPS_READINGS DROP CONSTRAINT gps_readings_pkey; "
       "INSERT INTO GPS_READINGS SELECT * FROM GPS_READINGS",
       true, "3251: Rows of GPS_READINGS cannot be changed: the query does not select its key"},
  };
  for (const Change& change : changes) {
    for (const bool kept : {true, false}) {
      SCOPED_TRACE(std::string(change.what) + (kept ? ", statements kept" : ", new connection"));
      Engine_Database db(GetParam());
      auto event = Geocoded_Event::Create();
      event->Set_Observer("Ann");
      event->GPS()->Set_Speed(1.0f);
      event->Save();  // prepares the saves' statements on the thread's connection
      if (!change.stored) event = Geocoded_Event::Create();
      if (!kept) Close_Thread_Connections();
      db.Exec(Is_Sqlite() ? change.sqlite : change.postgresql);
      const std::int32_t event_id = event->Id(), reading_id = event->GPS()->Id();
      event->Set_Name("second");
      event->GPS()->Set_Speed(2.0f);
      // PostgreSQL names the table as its catalog does, in lower case.
      std::string failure = Save_Outcome(*event), expected = change.failure;
      if (!Is_Sqlite())
        for (std::string* text : {&failure, &expected})
          for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(failure, expected);
      EXPECT_EQ(event->Id(), event_id);
      EXPECT_EQ(event->GPS()->Id(), reading_id);
      EXPECT_TRUE(event->Changed());
      EXPECT_TRUE(event->GPS()->Changed());
      EXPECT_EQ(db.Text("SELECT count(*) FROM GEOCODED_EVENTS WHERE NAME = 'second'"), "0");
      EXPECT_EQ(db.Text("SELECT count(*) FROM GPS_READINGS WHERE SPEED = 2"), "0");
    }
  }
}

// A connection kept from saves into a database of the first schema: a complete fix is
// refused there, and once another connection upgraded the database its next saves keep
// the complete fix, alone and inside a batch.
TEST_P(Misfit_Tables, KeptSavesFollowTheSchemaUpgradedUnderThem) {
  if (No_Database()) return;
  for (const bool in_batch : {false, true}) {
    SCOPED_TRACE(in_batch ? "in a batch" : "alone");
    Engine_Database db(GetParam());
    auto plain = GPS_Reading::Create();
    plain->Set_Speed(1.0f);
    plain->Save();  // the first schema's statements, kept
    Fix_Extras extras;
    extras.altitude = 123.5;
    auto complete = GPS_Reading::Create();
    complete->Set_Extras(extras);
    EXPECT_THROW(complete->Save(), Error);
    EXPECT_EQ(complete->Id(), -1);
    Upgrade_Database(db.Connection_String());
    for (int i = 0; i < 2; ++i) {
      auto reading = GPS_Reading::Create();
      reading->Set_Extras(extras);
      if (in_batch) {
        Batch_Scope batch;
        reading->Save();
        batch.Commit();
      } else {
        reading->Save();
      }
      EXPECT_EQ(db.Text("SELECT ALTITUDE FROM GPS_READINGS WHERE GPS_READING_ID = " +
                        std::to_string(reading->Id())),
                "123.5");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Misfit_Tables, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
