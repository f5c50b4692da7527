#pragma once
// Fixtures for the event tests: a fresh database per test on each engine (or an SQLite
// file, for the tests of file faults), made the thread's database, plus direct access
// to fill and inspect tables.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"
#include "support/engine_database.hpp"

namespace morvek::test {

inline std::filesystem::path Scratch_Dir() {
  const char* env = std::getenv("MORVEK_TEST_TMP");
  std::filesystem::path dir =
      env != nullptr ? std::filesystem::path(env) : std::filesystem::temp_directory_path();
  dir /= "events";
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs `body` and returns the number of the morvek::Error it raised (0 when none).
template <class Body>
std::int32_t Error_Number_Of(Body&& body) {
  try {
    body();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

// The scratch file for the running test, named after it and the process.
inline std::filesystem::path Test_File(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + tag;
  for (char& c : name)
    if (c == '/') c = '_';
  return Scratch_Dir() / (name + "_" + std::to_string(::getpid()) + ".db");
}

// A test with its own database file made the thread's database, that keeps no connection
// open between its queries, so that it may fork processes that write to the file.
class Database_File_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = Test_File("file");
    Remove_Files();
    Create_Database(path_.string());
    Create_Object("Morvek.Database")
        .Put("ConnectionString", Variant("Data Source=" + path_.string()));
  }
  void TearDown() override { Remove_Files(); }

  void Remove_Files() {
    for (const char* suffix : {"", "-journal"}) std::filesystem::remove(path_.string() + suffix);
  }

  // The first column of the first row of `sql` as text, on a connection of its own.
  std::string Query_Text(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string value = "(no row)";
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      value = text != nullptr ? text : "NULL";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }

  std::filesystem::path path_;
};

// A test with its own database holding the library's empty tables, on the suite's engine
// (instantiate suites with All_Engines()), made the thread's database.
class Database_Test : public Engine_Test {
 protected:
  void Exec(const std::string& sql) { Db().Exec(sql); }

  // The first column of the first row of `sql` as an integer (nullopt for no row or NULL).
  std::optional<std::int64_t> Query_Int(const std::string& sql) { return Db().Int(sql); }
  // The same as text ("" for no row).
  std::string Query_Text(const std::string& sql) {
    const std::string text = Db().Text(sql);
    return text == "(no row)" ? "" : text;
  }

  std::int64_t Count_Rows(const std::string& table) { return Db().Count(table); }

  void Insert_Event_Type(std::int32_t id, const std::string& name, std::int32_t category,
                         const std::string& icon) {
    Exec("INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) VALUES (" +
         std::to_string(id) + ", '" + name + "', " + std::to_string(category) + ", '" + icon +
         "')");
  }

  // A stored event with a stored reading at `gmt`, saved through the library.
  static std::shared_ptr<Geocoded_Event> Save_Event(const std::string& observer, std::int16_t type,
                                                    const std::string& name, double gmt = 36892.5) {
    auto event = Geocoded_Event::Create();
    event->Set_Observer(observer);
    event->Set_Event_Type(type);
    event->Set_Name(name);
    event->GPS()->Set_GMT(gmt);
    event->GPS()->Set_Latitude(35.5f);
    event->Save();
    return event;
  }
};

}  // namespace morvek::test
