// A set's loaders read its events with their readings in one query, and its type counts
// read all the type names in one query. Each gives exactly what one query per event (or
// per type) gives, compared here with that way on the same file, across the kinds of rows
// and tables where the two could part: readings missing or failing to convert, keys that
// are no whole numbers, tables without their key or without a column.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "event_test_support.hpp"
#include "morvek/error.hpp"
#include "morvek/event_type.hpp"
#include "morvek/geocoded_eventset.hpp"

namespace morvek::test {
namespace {

// The outcome of `load` on a set that held one event and a name: the error (if any),
// then what the set holds, each event with its reading and flags.
std::string Load_Outcome(const std::function<void(Geocoded_EventSet&)>& load) {
  auto set = Geocoded_EventSet::Create();
  set->Add(Geocoded_Event::Create());
  set->Set_Name("before");
  std::string out;
  try {
    load(*set);
    out = "ok";
  } catch (const Error& e) {
    out = "error " + std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
  }
  out += "\nname '" + set->Name() + "', " + std::to_string(set->Count()) + " events";
  for (const auto& event : *set) {
    out += "\n" + event->XML() + (event->Changed() ? " changed" : "") +
           (event->GPS()->Changed() ? " reading changed" : "");
  }
  return out;
}

class One_Query : public Database_Test {
 protected:
  void TearDown() override {
    std::filesystem::remove(Copy_Path());
    Database_Test::TearDown();
  }

  std::string Copy_Path() const { return path_.string() + ".changed"; }

  // Makes a copy of the test's database with `change` made to it the thread's database.
  void Use_Changed_Copy(const std::string& change) {
    std::filesystem::remove(Copy_Path());
    std::filesystem::copy_file(path_, Copy_Path());
    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open(Copy_Path().c_str(), &copy), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(copy, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << change;
    sqlite3_close(copy);
    Create_Object("Morvek.Database").Put("ConnectionString", Variant("Data Source=" + Copy_Path()));
  }

  void SetUp() override {
    Database_Test::SetUp();
    Save_Event("Ann", 3, "one", 37001.0);
    Save_Event("Bob", 5, "two", 37002.0);
    auto shared = Save_Event("Ann", 3, "three", 37003.0);
    auto sharer = Geocoded_Event::Create();
    Variant target{Object_Ref(sharer)};
    shared->Copy_To(target);
    sharer->Set_Name("shares three's reading");
    sharer->Save();
    auto unstored = Geocoded_Event::Create();  // its reading was never stored: -1
    unstored->Set_Name("no reading");
    unstored->Set_Event_Type(3);
    unstored->Save();
    Save_Event("Cy", 3, "reading deleted", 37005.0);
    Exec("DELETE FROM GPS_READINGS WHERE GPS_READING_ID = 4");
    Save_Event("Ann", 3, "last", 37006.0);
  }

  // Each loader beside the same selection made by a query of the events alone, whose
  // events then load their readings one by one.
  void Expect_Same_As_One_Query_Per_Event() {
    struct Loader {
      const char* what;
      std::function<void(Geocoded_EventSet&)> joined;
      const char* events_only;
    };
    const Loader loaders[] = {
        {"observer", [](Geocoded_EventSet& s) { s.Load_All_for_Observer("%"); },
         "SELECT * FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER LIKE '%' ORDER BY "
         "GEOCODED_EVENT_ID"},
        {"event type", [](Geocoded_EventSet& s) { s.Load_All_for_Event_Type(3); },
         "SELECT * FROM GEOCODED_EVENTS WHERE EVENT_TYPE_ID = 3"},
        {"identifier", [](Geocoded_EventSet& s) { s.Load_by_Id(3); },
         "SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID = 3"},
        {"time window", [](Geocoded_EventSet& s) { s.Load_by_Filter(37001.5, 37006.0, "a%"); },
         "SELECT E.* FROM GEOCODED_EVENTS AS E JOIN GPS_READINGS AS R ON R.GPS_READING_ID = "
         "E.GPS_READING_ID WHERE E.OBSERVER_MONIKER LIKE 'a%' AND R.GMT >= 37001.5 AND "
         "R.GMT <= 37006.0 ORDER BY E.GEOCODED_EVENT_ID"},
    };
    for (const Loader& loader : loaders) {
      SCOPED_TRACE(loader.what);
      const std::string expected =
          Load_Outcome([&](Geocoded_EventSet& s) { s.Load_from_SQL(loader.events_only); });
      EXPECT_EQ(Load_Outcome(loader.joined), expected);
    }
  }
};

TEST_F(One_Query, SetsLoadAsWithOneQueryPerEvent) {
  struct Case {
    const char* what;
    const char* change;
  };
  const Case cases[] = {
      {"the rows as saved", ""},
      {"a reading whose time is null",
       "UPDATE GPS_READINGS SET GMT = NULL WHERE GPS_READING_ID = 3"},
      {"a reading number stored as a fraction",
       "UPDATE GEOCODED_EVENTS SET GPS_READING_ID = 2.5 WHERE GEOCODED_EVENT_ID = 1"},
      {"a reading number that is no number",
       "UPDATE GEOCODED_EVENTS SET GPS_READING_ID = 'x2' WHERE GEOCODED_EVENT_ID = 6"},
      {"an event type beyond 16 bits",
       "UPDATE GEOCODED_EVENTS SET EVENT_TYPE_ID = 70000 WHERE GEOCODED_EVENT_ID = 6"},
      {"a null event name", "UPDATE GEOCODED_EVENTS SET NAME = NULL WHERE GEOCODED_EVENT_ID = 3"},
      {"readings without LOCKED",
       "CREATE TABLE R2 (GPS_READING_ID INTEGER PRIMARY KEY, GMT DATETIME, LATITUDE REAL, "
       "LONGITUDE REAL, SPEED REAL, DIRECTION REAL); INSERT INTO R2 SELECT GPS_READING_ID, GMT, "
       "LATITUDE, LONGITUDE, SPEED, DIRECTION FROM GPS_READINGS; DROP TABLE GPS_READINGS; "
       "ALTER TABLE R2 RENAME TO GPS_READINGS"},
      {"readings without a key, one number twice",
       "CREATE TABLE R2 (GPS_READING_ID INTEGER, GMT DATETIME, LATITUDE REAL, LONGITUDE REAL, "
       "SPEED REAL, DIRECTION REAL, LOCKED BOOLEAN); INSERT INTO R2 SELECT * FROM GPS_READINGS; "
       "INSERT INTO R2 VALUES (2, 37002.5, 1, 1, 1, 1, 1); DROP TABLE GPS_READINGS; "
       "ALTER TABLE R2 RENAME TO GPS_READINGS"},
      {"events without a key",
       "CREATE TABLE E2 (GEOCODED_EVENT_ID INTEGER, NAME TEXT, OBSERVER_MONIKER TEXT COLLATE "
       "NOCASE, EVENT_TYPE_ID INTEGER, NOTES TEXT, GPS_READING_ID INTEGER); INSERT INTO E2 "
       "SELECT * FROM GEOCODED_EVENTS ORDER BY GEOCODED_EVENT_ID DESC; DROP TABLE "
       "GEOCODED_EVENTS; ALTER TABLE E2 RENAME TO GEOCODED_EVENTS"},
      {"no table of readings", "DROP TABLE GPS_READINGS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use_Changed_Copy(c.change);
    Expect_Same_As_One_Query_Per_Event();
  }
}

// Count_by_Event_Type beside what loading each type by its own query gives.
std::string Count_Outcome(const Geocoded_EventSet& set) {
  try {
    const Variant_Array table = set.Count_by_Event_Type();
    std::string out;
    for (std::int32_t i = 0; i <= table.Upper_Bound(2); ++i)
      out += table.At(0, i).To_String() + "=" + table.At(1, i).To_String() + " ";
    return out;
  } catch (const Error& e) {
    return "error " + std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
  }
}

std::string Count_One_Query_Per_Type(const Geocoded_EventSet& set) {
  std::vector<std::int16_t> types;
  std::vector<int> counts;
  for (const auto& event : set) {
    auto at = std::find(types.begin(), types.end(), event->Event_Type());
    if (at == types.end()) {
      types.push_back(event->Event_Type());
      counts.push_back(1);
    } else {
      ++counts[static_cast<std::size_t>(at - types.begin())];
    }
  }
  std::string out;
  auto type = Event_Type::Create();
  for (std::size_t i = 0; i < types.size(); ++i) {
    try {
      type->Load_by_Id(types[i]);
    } catch (const Error& e) {
      return "error " + std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
    }
    out += type->Name() + "=" + std::to_string(counts[i]) + " ";
  }
  return out;
}

TEST_F(One_Query, TypeCountsNameTheTypesAsWithOneQueryPerType) {
  for (int id = 1; id <= 1200; ++id)
    Insert_Event_Type(id, "type " + std::to_string(id), id % 7, "i" + std::to_string(id));
  auto few = Geocoded_EventSet::Create();
  for (std::int16_t type : {3, 5, 3, 9999, 1, 5, -2})
    few->Add([&] {
      auto e = Geocoded_Event::Create();
      e->Set_Event_Type(type);
      return e;
    }());
  auto many = Geocoded_EventSet::Create();  // more types than one query carries
  for (std::int16_t type = 1300; type >= 1; --type) {
    auto e = Geocoded_Event::Create();
    e->Set_Event_Type(type);
    many->Add(e);
  }
  struct Case {
    const char* what;
    const char* change;
  };
  const Case cases[] = {
      {"the rows as filled", ""},
      {"a null name", "UPDATE EVENT_TYPES SET NAME = NULL WHERE EVENT_TYPE_ID = 5"},
      {"a null category",
       "UPDATE EVENT_TYPES SET EVENT_CATEGORY_ID = NULL WHERE EVENT_TYPE_ID = 1"},
      {"a category that is no number",
       "UPDATE EVENT_TYPES SET EVENT_CATEGORY_ID = 'many' WHERE EVENT_TYPE_ID = 700"},
      {"types without a key, one number twice",
       "CREATE TABLE T2 (EVENT_TYPE_ID INTEGER, NAME TEXT, EVENT_CATEGORY_ID INTEGER, ICON TEXT); "
       "INSERT INTO T2 SELECT * FROM EVENT_TYPES; INSERT INTO T2 VALUES (3, 'second 3', 1, 'x'); "
       "DROP TABLE EVENT_TYPES; ALTER TABLE T2 RENAME TO EVENT_TYPES"},
      {"types keyed by text",
       "CREATE TABLE T2 (EVENT_TYPE_ID TEXT PRIMARY KEY, NAME TEXT, EVENT_CATEGORY_ID INTEGER, "
       "ICON TEXT); INSERT INTO T2 SELECT * FROM EVENT_TYPES; DROP TABLE EVENT_TYPES; "
       "ALTER TABLE T2 RENAME TO EVENT_TYPES"},
      {"no table of types", "DROP TABLE EVENT_TYPES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use_Changed_Copy(c.change);
    for (const auto* set : {few.get(), many.get()}) {
      const std::string expected = Count_One_Query_Per_Type(*set);
      EXPECT_EQ(Count_Outcome(*set), expected);
    }
  }
  Create_Object("Morvek.Database")
      .Put("ConnectionString", Variant("Data Source=" + path_.string()));
  EXPECT_EQ(Count_Outcome(*few), "type 3=2 type 5=2 =1 type 1=1 =1 ");
}

}  // namespace
}  // namespace morvek::test
