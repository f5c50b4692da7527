// Database: the per-thread shared connection string, its default text, and creating a
// new database file with the schema.

#include "morvek/database.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "morvek/error.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"

namespace morvek {
namespace {

// Runs `f` on a new thread (whose shared string starts empty) and waits for it.
template <class F>
void On_Fresh_Thread(F f) {
  // The join comes before the return, so a check that fails inside `f` is still recorded under the
  // running test. An exception that escaped `f` would end the whole program through
  // std::terminate, so bodies that expect an error catch it themselves.
  std::thread t(f);
  t.join();
}

// The thread running the tests may already hold a string from an earlier test; a new thread rules
// that out.
TEST(Database, FreshThreadReadsAnEmptyString) {
  On_Fresh_Thread([] {
    EXPECT_EQ(Database::Create()->ConnectionString(), "");
    EXPECT_EQ(Create_Object("Morvek.Database").Get("ConnectionString").To_String(), "");
  });
}

TEST(Database, OneStringPerThreadSharedByAllObjectsOfTheThread) {
  On_Fresh_Thread([] {
    // Created before the string is set, while `after` is created once it is. Both must read a.db,
    // which shows that an object does not take its own copy at creation.
    const Object_Ref before = Create_Object("Morvek.Database");
    const Object_Ref setter = Create_Object("Morvek.Database");
    setter.Put("ConnectionString", Variant("Data Source=a.db"));
    const Object_Ref after = Create_Object("Morvek.Database");
    EXPECT_EQ(before.Get("ConnectionString").To_String(), "Data Source=a.db");
    EXPECT_EQ(after.Get("ConnectionString").To_String(), "Data Source=a.db");
    // The outer thread waits in the join while this one sets b.db, so the write falls between the
    // outer thread's own write and its last check. A string shared by the whole process would read
    // b.db there.
    On_Fresh_Thread([] {
      EXPECT_EQ(Database::Create()->ConnectionString(), "");
      Database::Create()->Set_ConnectionString(Variant("Data Source=b.db"));
      EXPECT_EQ(detail::Get_Connection_String(), "Data Source=b.db");
    });
    EXPECT_EQ(detail::Get_Connection_String(), "Data Source=a.db");
  });
}

TEST(Database, SettingConvertsToTextAndNullKeepsTheOldString) {
  On_Fresh_Thread([] {
    const Object_Ref db = Create_Object("Morvek.Database");
    db.Put("ConnectionString", Variant(std::int32_t{5}));
    EXPECT_EQ(db.Get("ConnectionString").To_String(), "5");
    try {
      // The error has to come before anything is stored: the "5" made from the integer 5 must
      // still be there afterwards.
      db.Put("ConnectionString", Variant::Null());
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), error_number::Invalid_Use_Of_Null);
    }
    EXPECT_EQ(db.Get("ConnectionString").To_String(), "5");
  });
}

TEST(Database, DefaultStringNamesMorvekMdbBesideTheLibrary) {
  On_Fresh_Thread([] {
    const auto db = Database::Create();
    const std::string text = db->Default_Connection_String();
    const std::string head = "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=";
    const std::string tail = "/Morvek.mdb;Persist Security Info=True";
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the text starts with `head`.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // Must hold before the folder is cut out below: the sizes are unsigned, and a shorter text
    // would make the subtraction wrap to a huge length.
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string folder = text.substr(head.size(), text.size() - head.size() - tail.size());
    // The folder of the module that holds the library's code (here the test program,
    // which links the library's objects; libmorvek.so for a host).
    Dl_info info{};
    // dladdr takes any address inside a loaded module and gives that module's file name; it
    // returns 0 when no module matches.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Create_Database), &info), 0);
    EXPECT_EQ(std::filesystem::path(info.dli_fname).parent_path().string(), folder);
    EXPECT_EQ(db->ConnectionString(), "");  // the default is not the shared string
  });
}

TEST(Create_Database, MakesTheFourTablesAndIndexes) {
  const std::string path = test::Unique_Path("create");
  Create_Database(path);
  EXPECT_EQ(test::Sqlite3(path,
                          "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                          "NOT LIKE 'sqlite%' ORDER BY name"),
            "EVENT_TYPES\nGEOCODED_EVENTS\nGEOCODED_POINTS\nGPS_READINGS");
  // Each index gives one "index:column" entry per column it covers, so a second column in an index
  // would show as an extra entry. The inner query sorts by column name to fix the order of the
  // joined text.
  EXPECT_EQ(test::Sqlite3(path,
                          "SELECT group_concat(name || ':' || \"from\", ' ') FROM ("
                          "SELECT il.name, ii.name AS \"from\" FROM pragma_index_list("
                          "'GEOCODED_EVENTS') il, pragma_index_info(il.name) ii "
                          "ORDER BY ii.name)"),
            "GEOCODED_EVENTS_BY_EVENT_TYPE:EVENT_TYPE_ID "
            "GEOCODED_EVENTS_BY_GPS_READING:GPS_READING_ID "
            "GEOCODED_EVENTS_BY_OBSERVER:OBSERVER_MONIKER");
  EXPECT_EQ(test::Sqlite3(path, "PRAGMA integrity_check"), "ok");
  // The checks above are EXPECTs, which let the test go on after a mismatch, so the files are
  // removed even then.
  test::Remove_Database_Files(path);
}

TEST(Create_Database, RefusesAnExistingFileAndLeavesNothingOnFailure) {
  const std::string path = test::Unique_Path("create-existing");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Create_Database looks at the path.
  std::ofstream(path) << "keep me";
  try {
    Create_Database(path);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), error_number::Database);
    EXPECT_NE(e.Description().find("already exists"), std::string::npos);
  }
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep me");
  std::filesystem::remove(path);

  // The parent folder does not exist, so the failure comes from creating the file, not from
  // finding one there.
  const std::string nowhere = (test::Scratch_Dir() / "no-such-folder" / "x.db").string();
  EXPECT_THROW(Create_Database(nowhere), Error);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
}  // namespace morvek
