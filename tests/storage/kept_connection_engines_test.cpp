// Kept connections on each engine: tables that another connection changes between two
// calls give the next call what a connection opened for it alone gives.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/gps_reading.hpp"
#include "support/engine_test.hpp"

namespace morvek::test {
namespace {

// Number, source and description all go into the text, so two failures count as equal only when
// all three agree.
std::string Failure(const Error& e) {
  return std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
}

// A load of reading 1 and a save of it, a save of a new reading and a set load, as text.
std::string Outcome() {
  // Each step has its own try block, so a failed load still lets the new save and the set load run
  // and add their part. When the load works and the update fails, the text holds both results.
  std::string out;
  auto reading = GPS_Reading::Create();
  try {
    reading->Load_by_Id(1);
    out += "loaded " + std::to_string(reading->Id()) + " speed " + std::to_string(reading->Speed());
    reading->Set_Direction(45.0f);
    reading->Save();
    out += ", updated";
  } catch (const Error& e) {
    out += "failed " + Failure(e);
  }
  try {
    auto fresh = GPS_Reading::Create();
    fresh->Set_Speed(1.0f);
    fresh->Save();
    out += "; saved";
  } catch (const Error& e) {
    out += "; save failed " + Failure(e);
  }
  try {
    auto set = Geocoded_EventSet::Create();
    set->Load_All_for_Observer("%");
    out += "; set of " + std::to_string(set->Count());
    for (const auto& event : *set) out += " " + std::to_string(event->GPS()->Id());
  } catch (const Error& e) {
    out += "; set failed " + Failure(e);
  }
  return out;
}

class Kept_Connection : public Engine_Test {};

TEST_P(Kept_Connection, TablesChangedBetweenCallsGiveWhatANewConnectionGives) {
  if (No_Database()) return;
  struct Change {
    const char* what;
    const char* sqlite;
    const char* postgresql;
  };
  // In the third change CREATE TABLE AS copies the rows without the primary key, so a second row
  // numbered 1 can go in: speeds 2 and 9 under one number. The PostgreSQL text drops the
  // constraint instead.
  const Change changes[] = {
      {"a column dropped", "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED",
       "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED"},
      {"a column added", "ALTER TABLE GPS_READINGS ADD COLUMN NOTE TEXT",
       "ALTER TABLE GPS_READINGS ADD COLUMN NOTE text"},
      {"the readings' key dropped, a number twice",
       "CREATE TABLE R2 AS SELECT * FROM GPS_READINGS; INSERT INTO R2 (GPS_READING_ID, SPEED) "
       "VALUES (1, 9); DROP TABLE GPS_READINGS; ALTER TABLE R2 RENAME TO GPS_READINGS",
       "ALTER TABLE GPS_READINGS DROP CONSTRAINT gps_readings_pkey; INSERT INTO GPS_READINGS "
       "(GPS_READING_ID, SPEED) VALUES (1, 9)"},
      {"the readings' table dropped", "DROP TABLE GPS_READINGS", "DROP TABLE GPS_READINGS"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    std::string outcomes[2];
    // Each pass builds its own database, because the change and the saves in Outcome alter it. The
    // event saved below thus gets reading 1 in both passes, the number Outcome loads.
    for (const bool kept : {true, false}) {
      Engine_Database db(GetParam());
      auto event = Geocoded_Event::Create();
      event->Set_Observer("Ann");
      event->GPS()->Set_Speed(2.0f);
      event->Save();  // reading 1, on the thread's kept connection
      // Closing before the change means Outcome has to open a connection that first meets the
      // tables in their new form; this pass gives the reference result.
      if (!kept) Close_Thread_Connections();
      db.Exec(Is_Sqlite() ? change.sqlite : change.postgresql);
      outcomes[kept ? 0 : 1] = Outcome();
    }
    // Only equality is asked for: a change may make steps fail, as dropping the table does,
    // provided both passes give the same text.
    EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

// The same inside a batch, whose transaction a statement that no longer fits its table
// must not spoil.
TEST_P(Kept_Connection, TablesChangedBeforeABatchGiveItWhatANewConnectionGives) {
  if (No_Database()) return;
  const char* const changes[] = {"ALTER TABLE GPS_READINGS ADD COLUMN NOTE text",
                                 "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED"};
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    std::string outcomes[2];
    for (const bool kept : {true, false}) {
      Engine_Database db(GetParam());
      Outcome();  // reading 1 saved, every statement of Outcome prepared and kept
      if (!kept) Close_Thread_Connections();
      db.Exec(change);
      try {
        Batch_Scope batch;
        outcomes[kept ? 0 : 1] = Outcome();
        batch.Commit();
        outcomes[kept ? 0 : 1] += "; committed";
      } catch (const Error& e) {
        outcomes[kept ? 0 : 1] += "; batch failed " + Failure(e);
      }
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Kept_Connection, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
