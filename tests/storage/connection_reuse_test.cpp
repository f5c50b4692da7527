// Connections kept open between calls: a thread opens its database once for many calls,
// and every call still gives exactly what it gives on a connection opened for it alone,
// whatever happened to the file, its permissions, its schema or its lock in between.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"
#include "storage/shared_connection.hpp"
#include "support/child_process.hpp"
#include "support/engine_database.hpp"
#include "support/saved_records.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;
using test::Save_Reading;

// How many descriptors of this process have `path` open.
int Open_Descriptors(const std::string& path) {
  const std::string wanted = std::filesystem::weakly_canonical(path).string();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    if (target == wanted || target == wanted + " (deleted)") ++count;
  }
  return count;
}

std::string Failure(const Error& e) {
  return std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
}

// What a load of `id`, a save of what it loaded and a save of a new reading give, as text:
// the values or the errors, so that two runs can be compared whole.
std::string Outcome(std::int32_t id) {
  std::string out;
  auto reading = GPS_Reading::Create();
  try {
    reading->Load_by_Id(id);
    out += "loaded " + std::to_string(reading->Id()) + " speed " + std::to_string(reading->Speed());
    if (reading->Id() != -1) {
      reading->Set_Direction(45.0f);
      reading->Save();
      out += ", updated";
    }
  } catch (const Error& e) {
    out += "failed " + Failure(e);
  }
  auto fresh = GPS_Reading::Create();
  fresh->Set_Speed(1.0f);
  try {
    fresh->Save();
    out += "; saved";
  } catch (const Error& e) {
    out += "; save failed " + Failure(e) +
           (fresh->Changed() && fresh->Id() == -1 ? " (unchanged)" : "");
  }
  return out;
}

TEST(Connection_Reuse, OneConnectionServesTheThreadUntilClosedOrTheThreadEnds) {
  Engine_Database db(Engine::SQLite, "reuse-kept");
  const std::int32_t id = Save_Reading(3.0f);
  for (int i = 0; i < 50; ++i) {
    auto r = GPS_Reading::Create();
    r->Load_by_Id(id);
    r->Set_Speed(static_cast<float>(i));
    r->Save();
  }
  EXPECT_EQ(Open_Descriptors(db.Path()), 1);
  Close_Thread_Connections();
  EXPECT_EQ(Open_Descriptors(db.Path()), 0);

  std::thread([&] {
    detail::Set_Connection_String(db.Connection_String());
    Save_Reading(4.0f);
    EXPECT_EQ(Open_Descriptors(db.Path()), 1);
  }).join();
  EXPECT_EQ(Open_Descriptors(db.Path()), 0);  // the thread's connection ended with it
  EXPECT_EQ(db.Query("SELECT count(*) FROM GPS_READINGS"), "2");
}

TEST(Connection_Reuse, AChangedSharedStringIsUsedAtTheNextCall) {
  Engine_Database first(Engine::SQLite, "reuse-first");
  const std::int32_t id = Save_Reading(5.0f);
  Engine_Database second(Engine::SQLite, "reuse-second");  // now the thread's string
  auto r = GPS_Reading::Create();
  r->Load_by_Id(id);
  EXPECT_EQ(r->Id(), -1);
  detail::Set_Connection_String(first.Connection_String());
  r->Load_by_Id(id);
  EXPECT_EQ(r->Speed(), 5.0f);
  detail::Set_Connection_String("Data Source=" + first.Path() + ".missing");
  EXPECT_THROW(r->Load_by_Id(id), Error);
  detail::Set_Connection_String(second.Connection_String());
}

// Each change to the file between two calls, made once after a call that leaves the
// connection kept and once with no connection kept: the next calls give the same.
TEST(Connection_Reuse, FileChangesBetweenCallsGiveWhatANewOpenGives) {
  struct Case {
    const char* what;
    std::function<void(const Engine_Database&)> change;
  };
  auto replace_with = [](const std::string& contents) {
    return [contents](const Engine_Database& db) {
      std::filesystem::remove(db.Path());
      std::ofstream(db.Path(), std::ios::binary) << contents;
    };
  };
  auto overwrite_in_place = [](const std::string& contents) {
    return [contents](const Engine_Database& db) {
      std::ofstream(db.Path(), std::ios::binary | std::ios::in | std::ios::out) << contents;
    };
  };
  const Case cases[] = {
      {"nothing", [](const Engine_Database&) {}},
      {"deleted", [](const Engine_Database& db) { std::filesystem::remove(db.Path()); }},
      {"renamed away",
       [](const Engine_Database& db) { std::filesystem::rename(db.Path(), db.Path() + ".old"); }},
      {"replaced by another database",
       [](const Engine_Database& db) {
         const std::string other = db.Path() + ".other";
         Create_Database(other);
         test::Sqlite3(other, "INSERT INTO GPS_READINGS (GPS_READING_ID, SPEED) VALUES (1, 9)");
         std::filesystem::rename(other, db.Path());
       }},
      {"replaced by text", replace_with("no database, only some text that is long enough")},
      {"replaced by an empty file", replace_with("")},
      {"overwritten in place", overwrite_in_place(std::string(4096, 'x'))},
      {"truncated in place",
       [](const Engine_Database& db) { std::filesystem::resize_file(db.Path(), 0); }},
      {"written by another process",
       [](const Engine_Database& db) { db.Query("UPDATE GPS_READINGS SET SPEED = 8"); }},
      {"key dropped by another process",
       [](const Engine_Database& db) {
         db.Query(
             "CREATE TABLE R2 AS SELECT * FROM GPS_READINGS; DROP TABLE GPS_READINGS; "
             "ALTER TABLE R2 RENAME TO GPS_READINGS");
       }},
      {"schema rebuilt by another process",
       [](const Engine_Database& db) {
         db.Query(
             "CREATE TABLE R2 (LOCKED BOOLEAN, DIRECTION REAL, SPEED REAL, LONGITUDE REAL, "
             "LATITUDE REAL, GMT DATETIME, GPS_READING_ID INTEGER PRIMARY KEY AUTOINCREMENT); "
             "INSERT INTO R2 (GPS_READING_ID, SPEED, GMT) SELECT GPS_READING_ID, SPEED + 1, GMT "
             "FROM GPS_READINGS; DROP TABLE GPS_READINGS; ALTER TABLE R2 RENAME TO GPS_READINGS");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string outcomes[2];
    for (const bool kept : {true, false}) {
      Engine_Database db(Engine::SQLite, "reuse-changes");
      const std::int32_t id = Save_Reading(7.0f);
      if (!kept) Close_Thread_Connections();
      c.change(db);
      std::string outcome = Outcome(id);
      for (auto at = outcome.find(db.Path()); at != std::string::npos; at = outcome.find(db.Path()))
        outcome.replace(at, db.Path().size(), "FILE");
      outcomes[kept ? 0 : 1] = outcome;
      test::Remove_Database_Files(db.Path() + ".old");
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

// Permissions bind root too only without its overriding capabilities: in a child.
TEST(Connection_Reuse, PermissionsChangedBetweenCallsApplyAtTheNextCall) {
  Engine_Database db(Engine::SQLite, "reuse-permissions");
  const int outcome = test::Run_In_Child([&] {
    test::Obey_File_Permissions();
    const std::int32_t id = Save_Reading(2.0f);  // kept, opened for writing
    EXPECT_EQ(::chmod(db.Path().c_str(), 0444), 0);
    const std::string kept = Outcome(id);
    Close_Thread_Connections();
    EXPECT_EQ(kept, Outcome(id));
    EXPECT_NE(kept.find("readonly"), std::string::npos) << kept;
    EXPECT_EQ(::chmod(db.Path().c_str(), 0644), 0);  // kept now: opened read-only
    EXPECT_EQ(Outcome(id), "loaded " + std::to_string(id) + " speed 2.000000, updated; saved");
    return 0;
  });
  ::chmod(db.Path().c_str(), 0644);
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(db.Query("SELECT count(*) FROM GPS_READINGS"), "2");
}

// Another process holding the exclusive lock: the kept connection fails as an open does,
// with the same text, and works again once the lock is gone.
TEST(Connection_Reuse, ALockThatKeepsTheSchemaUnreadFailsAsAnOpenDoes) {
  Engine_Database db(Engine::SQLite, "reuse-locked");
  const std::int32_t id = Save_Reading(6.0f);
  const auto previous = detail::Set_Lock_Wait_Limit(std::chrono::milliseconds(100));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.Path().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string kept = Outcome(id);
  Close_Thread_Connections();
  const std::string fresh = Outcome(id);
  EXPECT_EQ(kept, fresh);
  EXPECT_NE(kept.find("database is locked"), std::string::npos) << kept;
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  detail::Set_Lock_Wait_Limit(previous);
  EXPECT_EQ(Outcome(id), "loaded " + std::to_string(id) + " speed 6.000000, updated; saved");
}

// A child of fork() leaves its parent's kept connection alone and opens its own; each
// sees the other's writes at its next call.
TEST(Connection_Reuse, ForkedChildUsesItsOwnConnection) {
  Engine_Database db(Engine::SQLite, "reuse-fork");
  const std::int32_t parent_row = Save_Reading(1.0f);
  ASSERT_EQ(Open_Descriptors(db.Path()), 1);
  std::int32_t child_row = -1;
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const int outcome = test::Run_In_Child([&] {
    auto r = GPS_Reading::Create();
    r->Load_by_Id(parent_row);
    EXPECT_EQ(r->Speed(), 1.0f);
    const std::int32_t id = Save_Reading(2.0f);
    EXPECT_EQ(Open_Descriptors(db.Path()), 2);  // the parent's, untouched, and its own
    return ::write(report[1], &id, sizeof id) == sizeof id ? 0 : 1;
  });
  ASSERT_EQ(outcome, 0);
  ASSERT_EQ(::read(report[0], &child_row, sizeof child_row),
            static_cast<ssize_t>(sizeof child_row));
  ::close(report[0]);
  ::close(report[1]);
  auto r = GPS_Reading::Create();
  r->Load_by_Id(child_row);
  EXPECT_EQ(r->Speed(), 2.0f);
  Save_Reading(3.0f);
  EXPECT_EQ(db.Query("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.Query("SELECT group_concat(SPEED, ' ') FROM GPS_READINGS"), "1.0 2.0 3.0");
}

// Statements are kept per connection by their text: many texts, a text run inside a
// loop over the same text, and a kept "SELECT *" whose table another process rebuilt.
TEST(Connection_Reuse, KeptStatementsFollowTheSchemaAndAnyNumberOfTexts) {
  Engine_Database db(Engine::SQLite, "reuse-statements");
  for (int i = 0; i < 300; ++i) Save_Reading(static_cast<float>(i));
  auto r = GPS_Reading::Create();
  for (int i = 300; i >= 1; --i) {
    r->Load_from_SQL("SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = " + std::to_string(i));
    ASSERT_EQ(r->Speed(), static_cast<float>(i - 1));
  }
  auto connection = db.Connect();
  auto read_all = [&] {
    auto rs = Recordset::Create();
    rs->Open("SELECT * FROM GPS_READINGS WHERE GPS_READING_ID = 5", Object_Ref(connection));
    std::string row;
    for (std::int32_t i = 0; i < rs->Column_Count(); ++i)
      row += rs->Column_Name(i) + "=" + rs->Field_Value_At(i).To_String() + " ";
    return row;
  };
  EXPECT_EQ(read_all().substr(0, 27), "GPS_READING_ID=5 GMT=1/1/20");
  db.Query(
      "CREATE TABLE R2 (NOTE TEXT, SPEED REAL, GPS_READING_ID INTEGER PRIMARY KEY); "
      "INSERT INTO R2 SELECT 'n' || GPS_READING_ID, SPEED, GPS_READING_ID FROM GPS_READINGS; "
      "DROP TABLE GPS_READINGS; ALTER TABLE R2 RENAME TO GPS_READINGS");
  EXPECT_EQ(read_all(), "NOTE=n5 SPEED=4 GPS_READING_ID=5 ");
}

}  // namespace
}  // namespace morvek
