// A set's loaders read its events with their readings in one query, and its type counts
// read all the type names in one query. Each gives exactly what one query per event (or
// per type) gives, compared here with that way on the same database, on each engine,
// across the kinds of rows and tables where the two could part: readings missing or
// failing to convert, keys that are no whole numbers, tables without their key or
// without a column.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "morvek/error.hpp"
#include "morvek/event_cursor.hpp"
#include "morvek/event_type.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "storage/shared_connection.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

std::string Failure(const Error& e) {
  return "error " + std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
}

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
    out = Failure(e);
  }
  out += "\nname '" + set->Name() + "', " + std::to_string(set->Count()) + " events";
  for (const auto& event : *set) {
    out += "\n" + event->XML() + (event->Changed() ? " changed" : "") +
           (event->GPS()->Changed() ? " reading changed" : "");
  }
  return out;
}

// A change made to the database between saving its rows and loading them, in each
// engine's SQL; nullptr where the engine's types cannot hold the change.
struct Change {
  const char* what;
  const char* sqlite;
  const char* postgresql;
};

class One_Query : public Database_Test {
 protected:
  // A database of its own for `change`, the thread's while it lives.
  std::unique_ptr<Engine_Database> Database_With(
      const Change& change, const std::function<void(const Engine_Database&)>& fill) {
    auto db = std::make_unique<Engine_Database>(GetParam());
    fill(*db);
    const char* sql = Is_Sqlite() ? change.sqlite : change.postgresql;
    if (*sql != '\0') db->Exec(sql);
    return db;
  }

  // Events 1 to 7 with readings 1 to 6: two events share reading 3, event 5 has none
  // stored (-1), and event 6's reading row is deleted.
  static void Fill_Events(const Engine_Database& db) {
    Save_Event("Ann", 3, "one", 37001.0);
    Save_Event("Bob", 5, "two", 37002.0);
    auto shared = Geocoded_Event::Create();
    shared->Set_Observer("Ann");
    shared->Set_Event_Type(3);
    shared->Set_Name("three");
    shared->GPS()->Set_GMT(37003.0);
    shared->Save();
    auto sharer = Geocoded_Event::Create();
    Variant target{Object_Ref(sharer)};
    shared->Copy_To(target);
    sharer->Set_Name("shares three's reading");
    sharer->Save();
    auto unstored = Geocoded_Event::Create();
    unstored->Set_Name("no reading");
    unstored->Set_Event_Type(3);
    unstored->Save();
    Save_Event("Cy", 3, "reading deleted", 37005.0);
    db.Exec("DELETE FROM GPS_READINGS WHERE GPS_READING_ID = 4");
    Save_Event("Ann", 3, "last", 37006.0);
  }
};

// Changes to the rows of Fill_Events where one query and a query per event could part.
const std::vector<Change>& Event_Changes() {
  static const std::vector<Change> changes = {
      {"the rows as saved", "", ""},
      {"a reading whose time is null",
       "UPDATE GPS_READINGS SET GMT = NULL WHERE GPS_READING_ID = 3",
       "UPDATE GPS_READINGS SET GMT = NULL WHERE GPS_READING_ID = 3"},
      {"a reading number stored as a fraction",
       "UPDATE GEOCODED_EVENTS SET GPS_READING_ID = 2.5 WHERE GEOCODED_EVENT_ID = 1", nullptr},
      {"a reading number that is no number",
       "UPDATE GEOCODED_EVENTS SET GPS_READING_ID = 'x2' WHERE GEOCODED_EVENT_ID = 7", nullptr},
      {"an event type beyond 16 bits",
       "UPDATE GEOCODED_EVENTS SET EVENT_TYPE_ID = 70000 WHERE GEOCODED_EVENT_ID = 7",
       "UPDATE GEOCODED_EVENTS SET EVENT_TYPE_ID = 70000 WHERE GEOCODED_EVENT_ID = 7"},
      {"a null event name", "UPDATE GEOCODED_EVENTS SET NAME = NULL WHERE GEOCODED_EVENT_ID = 3",
       "UPDATE GEOCODED_EVENTS SET NAME = NULL WHERE GEOCODED_EVENT_ID = 3"},
      {"readings without LOCKED", "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED",
       "ALTER TABLE GPS_READINGS DROP COLUMN LOCKED"},
      {"readings without a key, one number twice",
       "CREATE TABLE R2 (GPS_READING_ID INTEGER, GMT DATETIME, LATITUDE REAL, LONGITUDE REAL, "
       "SPEED REAL, DIRECTION REAL, LOCKED BOOLEAN); INSERT INTO R2 SELECT * FROM GPS_READINGS; "
       "INSERT INTO R2 VALUES (2, 37002.5, 1, 1, 1, 1, 1); DROP TABLE GPS_READINGS; "
       "ALTER TABLE R2 RENAME TO GPS_READINGS",
       "ALTER TABLE GPS_READINGS DROP CONSTRAINT gps_readings_pkey; INSERT INTO GPS_READINGS "
       "VALUES (2, 37002.5, 1, 1, 1, 1, true)"},
      {"events without a key",
       "CREATE TABLE E2 (GEOCODED_EVENT_ID INTEGER, NAME TEXT, OBSERVER_MONIKER TEXT COLLATE "
       "NOCASE, EVENT_TYPE_ID INTEGER, NOTES TEXT, GPS_READING_ID INTEGER); INSERT INTO E2 "
       "SELECT * FROM GEOCODED_EVENTS ORDER BY GEOCODED_EVENT_ID DESC; DROP TABLE "
       "GEOCODED_EVENTS; ALTER TABLE E2 RENAME TO GEOCODED_EVENTS",
       "ALTER TABLE GEOCODED_EVENTS DROP CONSTRAINT geocoded_events_pkey"},
      {"no table of readings", "DROP TABLE GPS_READINGS", "DROP TABLE GPS_READINGS"},
  };
  return changes;
}

TEST_P(One_Query, SetsLoadAsWithOneQueryPerEvent) {
  if (No_Database()) return;
  struct Loader {
    const char* what;
    std::function<void(Geocoded_EventSet&)> joined;
    const char* events_only;  // the same selection by a query of the events alone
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
  for (const Change& change : Event_Changes()) {
    if ((Is_Sqlite() ? change.sqlite : change.postgresql) == nullptr) continue;
    SCOPED_TRACE(change.what);
    const auto db = Database_With(change, Fill_Events);
    for (const Loader& loader : loaders) {
      SCOPED_TRACE(loader.what);
      const std::string expected =
          Load_Outcome([&](Geocoded_EventSet& s) { s.Load_from_SQL(loader.events_only); });
      EXPECT_EQ(Load_Outcome(loader.joined), expected);
    }
  }
}

// One line per event (its XML and flags) or per row that failed to load (the error).
std::string Event_Line(const Geocoded_Event& event) {
  return "\n" + event.XML() + (event.Changed() ? " changed" : "") +
         (event.GPS()->Changed() ? " reading changed" : "");
}

// The events of a cursor over `query`, going on past the rows that fail.
std::string Cursor_Outcome(const Event_Query& query) {
  std::string out;
  try {
    Event_Cursor cursor(query);
    for (;;) {
      try {
        if (!cursor.Next()) break;
        out += Event_Line(*cursor.Event());
      } catch (const Error& e) {
        out += "\n" + Failure(e);
      }
    }
  } catch (const Error& e) {
    out += "\n" + Failure(e);
  }
  return out;
}

// The same from `events_only` (a query of the events alone) read through a recordset, each
// event loading its reading with a query of its own.
std::string Row_By_Row_Outcome(const std::string& events_only) {
  std::string out;
  try {
    Object_Ref connection = Create_Object("Morvek.Connection");
    Args open{Variant(detail::Get_Connection_String()), Variant(""), Variant(""),
              Variant(std::int32_t{-1})};
    connection.Call("Open", open);
    Object_Ref rs = Create_Object("Morvek.Recordset");
    Args args{Variant(events_only), Variant(connection), Variant(std::int32_t{3}),
              Variant(std::int32_t{3}), Variant(std::int32_t{1})};
    rs.Call("Open", args);
    while (!rs.Get("EOF").To_Boolean()) {
      auto event = Geocoded_Event::Create();
      try {
        event->Load_from_Recordset(rs);
        out += Event_Line(*event);
      } catch (const Error& e) {
        out += "\n" + Failure(e);
      }
      Args none;
      rs.Call("MoveNext", none);
    }
  } catch (const Error& e) {
    out += "\n" + Failure(e);
  }
  return out;
}

TEST_P(One_Query, CursorsReadAsWithOneQueryPerEvent) {
  if (No_Database()) return;
  struct Selection {
    const char* what;
    Event_Query query;
    const char* events_only;
  };
  Event_Query window;
  window.observer = "a%";
  window.from = 37001.5;
  window.to = 37006.0;
  Event_Query of_type;
  of_type.event_type = 3;
  Event_Query tracks;
  tracks.order = Event_Order::Observer_Then_Time;
  const Selection selections[] = {
      {"everyone", Event_Query{},
       "SELECT * FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER LIKE '%' ORDER BY "
       "GEOCODED_EVENT_ID"},
      {"time window", window,
       "SELECT E.* FROM GEOCODED_EVENTS AS E JOIN GPS_READINGS AS R ON R.GPS_READING_ID = "
       "E.GPS_READING_ID WHERE E.OBSERVER_MONIKER LIKE 'a%' AND R.GMT >= 37001.5 AND "
       "R.GMT <= 37006.0 ORDER BY E.GEOCODED_EVENT_ID"},
      {"event type", of_type,
       "SELECT * FROM GEOCODED_EVENTS WHERE EVENT_TYPE_ID = 3 ORDER BY GEOCODED_EVENT_ID"},
      {"observer then time", tracks,
       "SELECT E.* FROM GEOCODED_EVENTS AS E LEFT JOIN GPS_READINGS AS R ON R.GPS_READING_ID = "
       "E.GPS_READING_ID ORDER BY E.OBSERVER_MONIKER || '', R.GMT IS NOT NULL, R.GMT, "
       "E.GEOCODED_EVENT_ID"},
  };
  for (const Change& change : Event_Changes()) {
    if ((Is_Sqlite() ? change.sqlite : change.postgresql) == nullptr) continue;
    SCOPED_TRACE(change.what);
    const auto db = Database_With(change, Fill_Events);
    for (const Selection& selection : selections) {
      SCOPED_TRACE(selection.what);
      EXPECT_EQ(Cursor_Outcome(selection.query), Row_By_Row_Outcome(selection.events_only));
    }
  }
}

// Count_by_Event_Type beside what loading each type by a query of its own gives.
std::string Count_Outcome(const Geocoded_EventSet& set) {
  try {
    const Variant_Array table = set.Count_by_Event_Type();
    std::string out;
    for (std::int32_t i = 0; i <= table.Upper_Bound(2); ++i)
      out += table.At(0, i).To_String() + "=" + table.At(1, i).To_String() + " ";
    return out;
  } catch (const Error& e) {
    return Failure(e);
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
      return Failure(e);
    }
    out += type->Name() + "=" + std::to_string(counts[i]) + " ";
  }
  return out;
}

std::shared_ptr<Geocoded_EventSet> Set_Of_Types(const std::vector<std::int16_t>& types) {
  auto set = Geocoded_EventSet::Create();
  for (std::int16_t type : types) {
    auto e = Geocoded_Event::Create();
    e->Set_Event_Type(type);
    set->Add(e);
  }
  return set;
}

TEST_P(One_Query, TypeCountsNameTheTypesAsWithOneQueryPerType) {
  if (No_Database()) return;
  auto few = Set_Of_Types({3, 5, 3, 9999, 1, 5, -2});
  std::vector<std::int16_t> descending;  // more types than one query carries
  for (std::int16_t type = 1300; type >= 1; --type) descending.push_back(type);
  auto many = Set_Of_Types(descending);
  const Change changes[] = {
      {"the rows as filled", "", ""},
      {"a null name", "UPDATE EVENT_TYPES SET NAME = NULL WHERE EVENT_TYPE_ID = 5",
       "UPDATE EVENT_TYPES SET NAME = NULL WHERE EVENT_TYPE_ID = 5"},
      {"a null category", "UPDATE EVENT_TYPES SET EVENT_CATEGORY_ID = NULL WHERE EVENT_TYPE_ID = 1",
       "UPDATE EVENT_TYPES SET EVENT_CATEGORY_ID = NULL WHERE EVENT_TYPE_ID = 1"},
      {"a category that is no number",
       "UPDATE EVENT_TYPES SET EVENT_CATEGORY_ID = 'many' WHERE EVENT_TYPE_ID = 700", nullptr},
      {"types without a key, one number twice",
       "CREATE TABLE T2 (EVENT_TYPE_ID INTEGER, NAME TEXT, EVENT_CATEGORY_ID INTEGER, ICON TEXT); "
       "INSERT INTO T2 SELECT * FROM EVENT_TYPES; INSERT INTO T2 VALUES (3, 'second 3', 1, 'x'); "
       "DROP TABLE EVENT_TYPES; ALTER TABLE T2 RENAME TO EVENT_TYPES",
       "ALTER TABLE EVENT_TYPES DROP CONSTRAINT event_types_pkey; INSERT INTO EVENT_TYPES "
       "VALUES (3, 'second 3', 1, 'x')"},
      {"types keyed by text",
       "CREATE TABLE T2 (EVENT_TYPE_ID TEXT PRIMARY KEY, NAME TEXT, EVENT_CATEGORY_ID INTEGER, "
       "ICON TEXT); INSERT INTO T2 SELECT * FROM EVENT_TYPES; DROP TABLE EVENT_TYPES; "
       "ALTER TABLE T2 RENAME TO EVENT_TYPES",
       nullptr},
      {"no table of types", "DROP TABLE EVENT_TYPES", "DROP TABLE EVENT_TYPES"},
  };
  for (const Change& change : changes) {
    if ((Is_Sqlite() ? change.sqlite : change.postgresql) == nullptr) continue;
    SCOPED_TRACE(change.what);
    const auto db = Database_With(change, [](const Engine_Database& fresh) {
      fresh.Exec(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
          "INSERT INTO EVENT_TYPES (EVENT_TYPE_ID, NAME, EVENT_CATEGORY_ID, ICON) "
          "SELECT i, 'type ' || i, i % 7, 'i' || i FROM n");
    });
    for (const auto* set : {few.get(), many.get()}) {
      const std::string expected = Count_One_Query_Per_Type(*set);
      EXPECT_EQ(Count_Outcome(*set), expected);
    }
    if (*change.sqlite == '\0') {
      EXPECT_EQ(Count_Outcome(*few), "type 3=2 type 5=2 =1 type 1=1 =1 ");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, One_Query, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
