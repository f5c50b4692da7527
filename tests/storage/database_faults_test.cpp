// Faults of the database file under a working library: a full disk at every point of a
// save, a read-only file, a file replaced by something else, a file deleted between
// calls, a lock another process holds past the wait limit. Each gives a clear error,
// loses no stored row, leaves the reading as it was, and the library works once the
// fault is gone.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "storage/busy_wait.hpp"
#include "support/child_process.hpp"
#include "support/engine_database.hpp"
#include "support/saved_records.hpp"

namespace morvek {
namespace {

using test::Engine;
using test::Engine_Database;
using test::Save_Reading;

// The stored readings, "id|speed" per line.
std::string Stored(const Engine_Database& db) {
  return db.Query("SELECT GPS_READING_ID, SPEED FROM GPS_READINGS ORDER BY 1");
}

// Checks that `call` fails with a database error whose text holds `phrase`.
template <class Call>
void Expect_Database_Error(const std::string& phrase, Call&& call) {
  try {
    call();
    ADD_FAILURE() << "no error, expected \"" << phrase << "\"";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), error_number::Database) << e.Description();
    EXPECT_NE(e.Description().find(phrase), std::string::npos) << e.Description();
  }
}

// A new reading whose Save fails with `phrase`, left as it was: no Id, still changed.
std::shared_ptr<GPS_Reading> Expect_Failed_Save(const std::string& phrase, float speed) {
  auto r = GPS_Reading::Create();
  r->Set_Speed(speed);
  Expect_Database_Error(phrase, [&] { r->Save(); });
  EXPECT_EQ(r->Id(), -1);
  EXPECT_TRUE(r->Changed());
  return r;
}

std::string File_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A file-size limit stands for a full disk. Swept from nothing to beyond the file's size,
// it fails the save at each of its writes in turn: the journal's header and pages, the
// database pages at commit, the file's growth.
TEST(Database_Faults, FullDiskAtAnyPointOfASaveLosesNothing) {
  Engine_Database db(Engine::SQLite, "faults-full");
  for (float speed : {1.0f, 2.0f, 3.0f}) Save_Reading(speed);
  const auto size = static_cast<rlim_t>(std::filesystem::file_size(db.Path()));
  int failed = 0;
  for (rlim_t limit = 0; limit <= size + 8192; limit += 512) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const std::string before = Stored(db);
    const float speed = static_cast<float>(limit);
    const int outcome = test::Run_In_Child([&] {
      auto r = GPS_Reading::Create();
      r->Set_Speed(speed);
      std::optional<Error> failure;
      test::Limit_File_Size(limit);
      try {
        r->Save();
      } catch (const Error& e) {
        failure = e;
      }
      test::Lift_File_Size_Limit();  // before any expectation, or its text could not be written
      if (failure) {
        EXPECT_EQ(failure->Number(), error_number::Database);
        EXPECT_NE(failure->Description().find("disk"), std::string::npos) << failure->Description();
        EXPECT_EQ(r->Id(), -1);
        EXPECT_TRUE(r->Changed());
        r->Save();  // the same reading saves once the disk has room
      }
      EXPECT_NE(r->Id(), -1);
      EXPECT_FALSE(r->Changed());
      return failure ? 1 : 0;
    });
    ASSERT_TRUE(outcome == 0 || outcome == 1) << "child ended with " << outcome;
    failed += outcome;
    EXPECT_EQ(db.Query("PRAGMA integrity_check"), "ok");
    // The rows stored before are as they were, and the save is there once.
    EXPECT_EQ(Stored(db).substr(0, before.size() + 1), before + "\n");
    EXPECT_EQ(db.Query("SELECT count(*) FROM GPS_READINGS"),
              std::to_string(std::count(before.begin(), before.end(), '\n') + 2));
    EXPECT_EQ(db.Query("SELECT count(*) FROM GPS_READINGS WHERE SPEED = " + std::to_string(limit)),
              "1");
  }
  EXPECT_GT(failed, 0) << "no limit made a save fail";
}

TEST(Database_Faults, ReadOnlyFileIsReadButNotWritten) {
  Engine_Database db(Engine::SQLite, "faults-readonly");
  const std::int32_t stored = Save_Reading(7.0f);
  const std::string before = Stored(db);
  ASSERT_EQ(::chmod(db.Path().c_str(), 0444), 0);
  const int outcome = test::Run_In_Child([&] {
    test::Obey_File_Permissions();
    auto loaded = GPS_Reading::Create();
    loaded->Load_by_Id(stored);
    EXPECT_EQ(loaded->Speed(), 7.0f);
    Expect_Failed_Save("attempt to write a readonly database", 8.0f);
    loaded->Set_Speed(9.0f);
    Expect_Database_Error("readonly", [&] { loaded->Save(); });
    EXPECT_TRUE(loaded->Changed());
    EXPECT_EQ(::chmod(db.Path().c_str(), 0644), 0);
    loaded->Save();  // writable again: the same object saves
    EXPECT_FALSE(loaded->Changed());
    return 0;
  });
  ::chmod(db.Path().c_str(), 0644);
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(db.Query("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Stored(db), std::to_string(stored) + "|9.0");
  EXPECT_NE(before, Stored(db));
}

TEST(Database_Faults, FileReplacedBetweenCallsIsRefusedAndLeftAlone) {
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string contents;
    const char* phrase;
  };
  const Case cases[] = {
      {"text", "this is not a database, only text that happens to be here", "not a database"},
      {"random bytes", noise, "not a database"},
      {"an emptied file", "", "no such table: GPS_READINGS"},
  };
  Engine_Database db(Engine::SQLite, "faults-replaced");
  const std::int32_t stored = Save_Reading(5.0f);
  const std::string before = Stored(db);
  const std::string saved_aside = db.Path() + ".aside";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::rename(db.Path(), saved_aside);
    std::ofstream(db.Path(), std::ios::binary) << c.contents;
    auto reading = GPS_Reading::Create();
    Expect_Database_Error(c.phrase, [&] { reading->Load_by_Id(stored); });
    EXPECT_EQ(reading->Id(), -1);
    Expect_Failed_Save(c.phrase, 6.0f);
    EXPECT_EQ(File_Bytes(db.Path()), c.contents);  // nothing wrote into what is there
    std::filesystem::rename(saved_aside, db.Path());

    reading->Load_by_Id(stored);
    EXPECT_EQ(reading->Speed(), 5.0f);
    EXPECT_EQ(Stored(db), before);
  }
  const std::int32_t after = Save_Reading(6.0f);
  EXPECT_EQ(Stored(db), before + "\n" + std::to_string(after) + "|6.0");
}

TEST(Database_Faults, FileDeletedBetweenCallsIsNotRecreated) {
  Engine_Database db(Engine::SQLite, "faults-deleted");
  const std::int32_t stored = Save_Reading(5.0f);
  const std::string before = Stored(db);
  const std::string copy = db.Path() + ".copy";
  std::filesystem::copy_file(db.Path(), copy);
  std::filesystem::remove(db.Path());

  auto reading = GPS_Reading::Create();
  Expect_Database_Error("unable to open database file", [&] { reading->Load_by_Id(stored); });
  auto unsaved = Expect_Failed_Save("unable to open database file", 6.0f);
  EXPECT_FALSE(std::filesystem::exists(db.Path()));

  std::filesystem::rename(copy, db.Path());
  reading->Load_by_Id(stored);
  EXPECT_EQ(reading->Speed(), 5.0f);
  unsaved->Save();
  EXPECT_EQ(Stored(db), before + "\n" + std::to_string(unsaved->Id()) + "|6.0");
}

// Another process holding a lock on the file until told to let go.
class Lock_Holder {
 public:
  Lock_Holder(const std::string& path, const char* lock_sql) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      const char held = sqlite3_exec(db, lock_sql, nullptr, nullptr, nullptr) == SQLITE_OK;
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      char go = 0;
      if (::read(release[0], &go, 1) != 1) ::_exit(1);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 0;
    held_ = ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
  }
  ~Lock_Holder() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (pid_ <= 0) return;
    const char go = 1;
    if (::write(release_, &go, 1) != 1) ::kill(pid_, SIGKILL);
    ::close(release_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST(Database_Faults, LockHeldPastTheWaitLimitFailsClearlyThenClears) {
  struct Case {
    const char* what;
    const char* lock_sql;
    bool readers_pass;
  };
  const Case cases[] = {
      {"write lock", "BEGIN IMMEDIATE; INSERT INTO EVENT_TYPES VALUES (1, 'x', 1, 'y')", true},
      {"exclusive lock", "BEGIN EXCLUSIVE", false},
  };
  Engine_Database db(Engine::SQLite, "faults-locked");
  const std::int32_t stored = Save_Reading(5.0f);
  const auto previous = detail::Set_Lock_Wait_Limit(std::chrono::milliseconds(300));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Stored(db);
    Lock_Holder holder(db.Path(), c.lock_sql);
    ASSERT_TRUE(holder.Held());
    auto reading = GPS_Reading::Create();
    reading->Set_Speed(6.0f);
    const auto start = std::chrono::steady_clock::now();
    try {
      reading->Save();
      ADD_FAILURE() << "saved under another process's lock";
    } catch (const Database_Error& e) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
      EXPECT_EQ(e.Number(), error_number::Database);
      EXPECT_EQ(e.Engine_Code(), SQLITE_BUSY);
      EXPECT_NE(e.Description().find("database is locked"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(reading->Id(), -1);
    EXPECT_TRUE(reading->Changed());
    auto loaded = GPS_Reading::Create();
    if (c.readers_pass) {
      loaded->Load_by_Id(stored);
      EXPECT_EQ(loaded->Speed(), 5.0f);
    } else {
      Expect_Database_Error("database is locked", [&] { loaded->Load_by_Id(stored); });
    }
    holder.Release();
    reading->Save();
    EXPECT_FALSE(reading->Changed());
    EXPECT_EQ(Stored(db), before + "\n" + std::to_string(reading->Id()) + "|6.0");
    EXPECT_EQ(db.Query("SELECT count(*) FROM EVENT_TYPES"), "0");
  }
  detail::Set_Lock_Wait_Limit(previous);
}

}  // namespace
}  // namespace morvek
