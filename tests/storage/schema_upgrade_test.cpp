// Schema versions on each engine: a database made before versions were kept, databases of
// each later version (with migrations of the test's own, as the library ships none yet),
// a newer version, a failing migration and two upgrades at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "morvek/database.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine_registry.hpp"
#include "storage/schema_upgrade.hpp"
#include "support/engine_test.hpp"
#include "support/version_one_schema.hpp"

namespace morvek::test {
namespace {

using detail::Engine_Schema;
using detail::Schema_Migration;

// Builds databases at chosen schema versions on each engine, upgrades them, and compares the
// version mark, the table layout and the rows with what is expected. The fixture puts the test's
// own migrations into a copy of the engine's schema, installs that copy in an emptied database and
// runs the upgrade over a separate connection. A test has one database to work with, so the layout
// of a fresh one is described first and kept as text, and the older database is then built in its
// place. Rows are added before the snapshot that the upgrade must preserve.
constexpr const char* kSource = "test";

// Versions 2 and 3 as later releases could write them: new nullable columns, a new table
// with a row of its own.
const Schema_Migration kMigrations[] = {
    {2, "002-altitude.sql",
     "ALTER TABLE GPS_READINGS ADD COLUMN ALTITUDE REAL;\n"
     "ALTER TABLE GPS_READINGS ADD COLUMN SATELLITES INTEGER;"},
    {3, "003-regions.sql",
     "CREATE TABLE TEST_REGIONS (REGION_ID INTEGER PRIMARY KEY, NAME TEXT);\n"
     "INSERT INTO TEST_REGIONS (REGION_ID, NAME) VALUES (1, 'home');"},
};

// Joins version pairs into one text, so that {1,3} and {3,3} become "1->3 3->3" and a failed
// comparison is easy to read. No pairs give an empty string.
std::string Text_Of(const std::vector<std::pair<int, int>>& versions) {
  std::string out;
  for (const auto& [before, after] : versions)
    out += (out.empty() ? "" : " ") + std::to_string(before) + "->" + std::to_string(after);
  return out;
}

// Adds no fields to its base: what a test works on is the content of the database behind Db(). A
// test therefore has to set that content with Empty, Make or Make_Unmarked_Version_One before it
// adds rows or upgrades.
class Schema_Upgrade : public Engine_Test {
 protected:
  const detail::Engine_Entry& Entry() const { return detail::Engine_For(Settings(), kSource); }
  detail::Connection_Settings Settings() const {
    return detail::Parse_Connection_String(Db().Connection_String());
  }
  // The caller owns the connection, and it closes when the pointer goes. Each upgrade opens its
  // own, which lets two threads upgrade at once.
  std::unique_ptr<detail::Engine_Connection> Open() const {
    return Entry().open(Settings(), kSource);
  }
  // The engine's schema with the first `count` migrations of `migrations` in place of its own.
  Engine_Schema With(std::span<const Schema_Migration> migrations, std::size_t count) const {
    // Works on a copy, so the registered engine keeps its own migration list.
    Engine_Schema schema = Entry().schema;
    // The span only points into the caller's array. That array must outlive the returned schema
    // and hold at least `count` entries.
    schema.migrations = migrations.first(count);
    return schema;
  }
  // Version 1 is the base schema without migrations, so Up_To(1) takes none, Up_To(2) takes the
  // first and Up_To(3) takes both. Versions outside 1 to 3 would ask the span for entries it does
  // not have.
  Engine_Schema Up_To(int version) const { return With(kMigrations, version - 1); }

  // No Morvek tables and no version mark.
  void Empty() const {
    // GEOCODED_EVENTS holds identifiers from EVENT_TYPES and GPS_READINGS and is dropped before
    // them, since a foreign key would otherwise block the drop on PostgreSQL.
    const char* tables[] = {"GEOCODED_EVENTS", "GEOCODED_POINTS",  "EVENT_TYPES", "GPS_READINGS",
                            "TEST_REGIONS",    "GEOFENCE_REGIONS", "FIELD_UNITS"};
    for (const char* table : tables) Db().Exec(std::string("DROP TABLE IF EXISTS ") + table);
    if (Is_Sqlite()) {
      // On SQLite the mark is a number in the file's header, which dropping tables does not reset.
      Db().Exec("PRAGMA user_version = 0");
    } else {
      // Comes after the tables because PostgreSQL refuses to drop a domain that a column still
      // uses.
      Db().Exec("DROP VIEW IF EXISTS MORVEK_SCHEMA_VERSION; DROP DOMAIN IF EXISTS DAY_SERIAL");
    }
  }
  // A database as a library with `schema` creates it.
  void Make(const Engine_Schema& schema) const {
    Empty();
    auto db = Open();
    db->Begin_Write(kSource);
    // The version passed on is worked out from the migration list: Up_To(3) is installed as
    // version 3. The tables and the mark are committed together.
    detail::Install_Schema(*db, schema, detail::Current_Version(schema, kSource), kSource);
    db->Commit(kSource);
  }
  // A database as the releases before schema versions made it.
  void Make_Unmarked_Version_One() const {
    Empty();
    // Uses a fixed SQL text and not the engine's current schema, so a later edit of the base
    // schema shows up as a difference between upgraded and fresh databases.
    Db().Exec(Is_Sqlite() ? kVersionOneSqlite : kVersionOnePostgresql);
  }

  // Rows in each table, written as any release writes them.
  void Add_Rows() const {
    // A Boolean is the number -1 on SQLite and a real boolean on PostgreSQL, so the literal has to
    // differ.
    const std::string locked = Is_Sqlite() ? "-1" : "true";
    // Naming the columns keeps this INSERT valid after a migration has added more. The coordinates
    // are exact binary fractions (.78125 is 25/32), so they read back without rounding.
    Db().Exec(
        "INSERT INTO GPS_READINGS (GPS_READING_ID, GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, "
        "LOCKED) VALUES (7, 45000.5, 35.78125, -78.640625, 2.5, 90, " +
        locked + ")");
    Db().Exec("INSERT INTO EVENT_TYPES VALUES (2, 'Waypoint', 1, 'flag.ico')");
    // Refers to event type 2 and reading 7, so it follows the INSERTs that create them.
    Db().Exec(
        "INSERT INTO GEOCODED_EVENTS (GEOCODED_EVENT_ID, NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, "
        "NOTES, GPS_READING_ID) VALUES (3, 'Bell Tower', 'Ann', 2, 'by the gate', 7)");
    Db().Exec(
        "INSERT INTO GEOCODED_POINTS (GEOCODED_POINT_ID, NAME, LATITUDE, LONGITUDE) VALUES "
        "(5, 'Capitol', 35.7804, -78.6391)");
  }
  // Lists the columns of GPS_READINGS instead of using *, because ALTITUDE and SATELLITES appear
  // during an upgrade and would change the text although no old value changed.
  std::string Rows() const {
    return Db().Rows(
               "SELECT GPS_READING_ID, GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, LOCKED FROM "
               "GPS_READINGS ORDER BY 1") +
           "\n" + Db().Rows("SELECT * FROM EVENT_TYPES ORDER BY 1") + "\n" +
           Db().Rows(
               "SELECT GEOCODED_EVENT_ID, NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
               "GPS_READING_ID FROM GEOCODED_EVENTS ORDER BY 1") +
           "\n" + Db().Rows("SELECT * FROM GEOCODED_POINTS ORDER BY 1");
  }

  // The tables' columns and indexes, as the engine's catalog describes them.
  std::string Describe() const {
    // Columns are listed in table order, so a column added in another position counts as a
    // difference. The ii.key condition leaves out the extra columns SQLite appends to an index,
    // such as the rowid.
    if (Is_Sqlite())
      return Db().Rows(
                 "SELECT m.name || '.' || p.name || ' ' || p.type || ' ' || p.\"notnull\" || ' ' "
                 "|| ifnull(p.dflt_value, '-') || ' ' || p.pk FROM sqlite_master m, "
                 "pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE "
                 "'sqlite%' ORDER BY m.name, p.cid") +
             "\n" +
             Db().Rows(
                 "SELECT il.name || ' ' || ii.name || ' ' || ifnull(ii.coll, '') FROM "
                 "sqlite_master m, pragma_index_list(m.name) il, pragma_index_xinfo(il.name) ii "
                 "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' AND ii.key ORDER BY 1");
    // Prefers the domain's name to its base type, so a column that lost its domain is noticed.
    // Only base tables are listed, which keeps the version view out of the description.
    return Db().Rows(
               "SELECT c.table_name || '.' || c.column_name || ' ' || coalesce(c.domain_name, "
               "c.data_type) || ' ' || c.is_nullable || ' ' || c.is_identity FROM "
               "information_schema.columns c JOIN information_schema.tables t ON "
               "t.table_schema = c.table_schema AND t.table_name = c.table_name WHERE "
               "c.table_schema = current_schema() AND t.table_type = 'BASE TABLE' ORDER BY "
               "c.table_name, c.ordinal_position") +
           "\n" +
           Db().Rows(
               "SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() ORDER BY "
               "indexname");
  }
  // What the database is marked with: a number, or "none".
  std::string Mark() const {
    // SQLite reports 0 for a user_version that was never set, so 0 is read as no mark.
    if (Is_Sqlite()) {
      const std::string mark = Db().Text("PRAGMA user_version");
      return mark == "0" ? "none" : mark;
    }
    // to_regclass gives NULL for a missing relation instead of failing, and a true result arrives
    // here as the text "-1".
    if (Db().Text("SELECT to_regclass('morvek_schema_version') IS NULL") == "-1") return "none";
    return Db().Text("SELECT VERSION FROM MORVEK_SCHEMA_VERSION");
  }
  // What a fresh database made with `schema` looks like.
  std::string Described_Fresh(const Engine_Schema& schema) const {
    // Replaces whatever the database held and leaves the new one in place, so callers can also
    // look at its mark or rows before building the next.
    Make(schema);
    return Describe();
  }

  Schema_Versions Upgrade(const Engine_Schema& schema) const {
    // The temporary connection lives until the end of this statement, which covers the whole
    // upgrade, and is closed before the caller looks at the database.
    return detail::Upgrade_Schema(*Open(), schema, kSource);
  }
  std::string Upgrade_Failure(const Engine_Schema& schema) const {
    try {
      Upgrade(schema);
    } catch (const Database_Error& e) {
      EXPECT_EQ(e.Number(), error_number::Database);
      return e.Description();
    }
    // Returned instead of failing here: the caller's search for its message then fails and prints
    // this text.
    return "(no error)";
  }
};

TEST_P(Schema_Upgrade, ADatabaseFromBeforeVersionsIsVersionOneAndWorksWithoutAnUpgrade) {
  if (No_Database()) return;
  Make_Unmarked_Version_One();
  Add_Rows();
  // There is no mark to read, so version 1 has to be recognised from the tables themselves.
  EXPECT_EQ(Database_Schema_Version(Db().Connection_String()), 1);

  auto reading = GPS_Reading::Create();
  reading->Load_by_Id(7);
  EXPECT_EQ(reading->Id(), 7);
  EXPECT_EQ(reading->Speed(), 2.5f);
  reading->Set_Speed(3.5f);
  reading->Save();
  auto added = GPS_Reading::Create();
  added->Set_Latitude(1.5f);
  added->Save();
  // The new row gets 8, the next identifier after the 7 that was inserted explicitly, and a speed
  // that was never set is stored as 0.
  EXPECT_EQ(Db().Rows("SELECT GPS_READING_ID, SPEED FROM GPS_READINGS ORDER BY 1"), "7|3.5\n8|0");
  // Loads and saves never write the mark.
  EXPECT_EQ(Mark(), "none");
}

TEST_P(Schema_Upgrade, UpgradingADatabaseFromBeforeVersionsGivesTheCurrentSchemaWithItsRows) {
  if (No_Database()) return;
  // Has to come first, because building the old database below empties this one.
  const std::string fresh = Described_Fresh(Entry().schema);
  EXPECT_EQ(Mark(), std::to_string(Current_Schema_Version()));

  Make_Unmarked_Version_One();
  Add_Rows();
  const std::string rows = Rows();
  const Schema_Versions first = Upgrade_Database(Db().Connection_String());
  EXPECT_EQ(first.before, 1);
  EXPECT_EQ(first.after, Current_Schema_Version());
  EXPECT_EQ(Database_Schema_Version(Db().Connection_String()), Current_Schema_Version());
  EXPECT_EQ(Rows(), rows);
  // The upgraded tables are those a new database gets: the base schema is never edited
  // in place of a migration.
  EXPECT_EQ(Describe(), fresh);

  // A second upgrade finds nothing to do and reports the same version before and after.
  const Schema_Versions again = Upgrade_Database(Db().Connection_String());
  EXPECT_EQ(again.before, Current_Schema_Version());
  EXPECT_EQ(again.after, Current_Schema_Version());
}

TEST_P(Schema_Upgrade, EachEarlierVersionGetsTheMigrationsItLacks) {
  if (No_Database()) return;
  const Engine_Schema latest = Up_To(3);
  const std::string fresh = Described_Fresh(latest);
  EXPECT_EQ(Mark(), "3");
  EXPECT_EQ(Db().Rows("SELECT * FROM TEST_REGIONS"), "1|home");

  struct Case {
    const char* made_by;
    int version;  // 0: a database from before versions were kept
    const char* upgrade;
  };
  // A database without a mark and one made as version 1 both start at 1 and get both migrations.
  // Version 2 gets only the second, and version 3 gets none.
  const Case cases[] = {
      {"the releases before versions", 0, "1->3"},
      {"version 1", 1, "1->3"},
      {"version 2", 2, "2->3"},
      {"version 3", 3, "3->3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made_by);
    if (c.version == 0) {
      Make_Unmarked_Version_One();
    } else {
      Make(Up_To(c.version));
    }
    Add_Rows();
    const std::string rows = Rows();
    const Schema_Versions done = Upgrade(latest);
    EXPECT_EQ(Text_Of({{done.before, done.after}}), c.upgrade);
    EXPECT_EQ(Mark(), "3");
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Describe(), fresh);
    // The new columns have no default, so the row reads NULL in both, whether it was written
    // before or after they were added.
    EXPECT_EQ(Db().Rows("SELECT ALTITUDE, SATELLITES FROM GPS_READINGS"), "NULL|NULL");
    // Exactly one row shows that the migration's INSERT ran once.
    EXPECT_EQ(Db().Rows("SELECT * FROM TEST_REGIONS"), "1|home");
  }
}

TEST_P(Schema_Upgrade, ANewerVersionIsRefusedAndLeftAsItIs) {
  if (No_Database()) return;
  Make(Up_To(3));
  Add_Rows();
  const std::string rows = Rows();
  // The library now knows only version 2 while the database is at 3. The streamed second call runs
  // only if the check fails.
  EXPECT_NE(Upgrade_Failure(Up_To(2)).find("schema version 3, newer than version 2"),
            std::string::npos)
      << Upgrade_Failure(Up_To(2));
  EXPECT_EQ(Mark(), "3");
  EXPECT_EQ(Rows(), rows);

  // The library's own versions the same way.
  const int newer = Current_Schema_Version() + 1;
  {
    auto db = Open();
    db->Begin_Write(kSource);
    // Changes only the mark, not the tables, so the number alone must be enough for the refusal.
    Entry().schema.write_version(*db, newer, kSource);
    db->Commit(kSource);
  }
  try {
    Upgrade_Database(Db().Connection_String());
    ADD_FAILURE() << "upgraded a newer database";
  } catch (const Database_Error& e) {
    EXPECT_NE(
        e.Description().find("schema version " + std::to_string(newer) + ", newer than version " +
                             std::to_string(Current_Schema_Version())),
        std::string::npos)
        << e.Description();
  }
  // Reading the version of a newer database works; only upgrading it is refused.
  EXPECT_EQ(Database_Schema_Version(Db().Connection_String()), newer);
  EXPECT_EQ(Rows(), rows);
}

TEST_P(Schema_Upgrade, AFailingMigrationLeavesTheDatabaseAsItWas) {
  if (No_Database()) return;
  // The first migration is valid and the second fails in its last statement. Undoing everything
  // therefore means taking back a completed migration as well as the table created just before the
  // error.
  const Schema_Migration failing[] = {
      kMigrations[0],
      {3, "003-broken.sql",
       "CREATE TABLE TEST_REGIONS (REGION_ID INTEGER PRIMARY KEY, NAME TEXT);\n"
       "INSERT INTO NO_SUCH_TABLE VALUES (1);"},
  };
  Make(Up_To(1));
  Add_Rows();
  const std::string rows = Rows(), tables = Describe();
  const std::string failure = Upgrade_Failure(With(failing, 2));
  EXPECT_NE(failure.find("from schema version 1 to 3: migration 3 (003-broken.sql) failed: "),
            std::string::npos)
      << failure;
  std::string lower = failure;
  // PostgreSQL folds unquoted names to lower case in its messages while SQLite keeps them as
  // written, so the text is compared in lower case.
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  EXPECT_NE(lower.find("no_such_table"), std::string::npos) << failure;
  EXPECT_EQ(Mark(), "none");      // version 1 carries no mark, as the first release made it
  EXPECT_EQ(Describe(), tables);  // no ALTITUDE, no TEST_REGIONS
  EXPECT_EQ(Rows(), rows);
}

TEST_P(Schema_Upgrade, ADatabaseWithoutTheTablesIsVersionZeroAndNotUpgraded) {
  if (No_Database()) return;
  Empty();
  // Version 0 stands for missing tables, unlike version 1, which has the tables but no mark.
  EXPECT_EQ(Database_Schema_Version(Db().Connection_String()), 0);
  try {
    Upgrade_Database(Db().Connection_String());
    ADD_FAILURE() << "upgraded a database without tables";
  } catch (const Database_Error& e) {
    EXPECT_NE(e.Description().find("holds no Morvek tables"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Mark(), "none");
}

TEST_P(Schema_Upgrade, TwoUpgradesAtOnceRunOneAfterTheOther) {
  if (No_Database()) return;
  // Version 2 takes a moment, so that the second upgrade arrives while the first runs.
  const Schema_Migration slow[] = {
      {2, "002-slow.sql",
       Is_Sqlite() ? "ALTER TABLE GPS_READINGS ADD COLUMN ALTITUDE REAL;\n"
                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                     "300000) SELECT count(*) FROM n;"
                   : "ALTER TABLE GPS_READINGS ADD COLUMN ALTITUDE REAL;\n"
                     "SELECT pg_sleep(0.2);"},
      kMigrations[1],
  };
  Make(Up_To(1));
  const Engine_Schema schema = With(slow, 2);
  // Sized before the threads start. Each thread writes only the elements at its own index, so no
  // lock is needed.
  std::vector<std::pair<int, int>> results(2);
  std::vector<std::string> failures(2);
  std::vector<std::thread> upgrades;
  // The index is captured by value because the loop goes on changing it. The rest is captured by
  // reference and must live until both threads are joined.
  for (int i = 0; i < 2; ++i)
    upgrades.emplace_back([&, i] {
      // An exception that leaves a thread function ends the whole program, so its text is kept for
      // the main thread to check.
      try {
        const Schema_Versions done = Upgrade(schema);
        results[i] = {done.before, done.after};
      } catch (const Error& e) {
        failures[i] = e.Description();
      }
    });
  for (std::thread& t : upgrades) t.join();
  EXPECT_EQ(failures, std::vector<std::string>(2));
  // Either thread may come first, so sorting gives a fixed order: {1,3} before {3,3}.
  std::sort(results.begin(), results.end());
  // "3->3" means that the second upgrade read the version only after the first had committed. Had
  // it read 1, it would have tried to add ALTITUDE again.
  EXPECT_EQ(Text_Of(results), "1->3 3->3");
  EXPECT_EQ(Db().Rows("SELECT * FROM TEST_REGIONS"), "1|home");
}

INSTANTIATE_TEST_SUITE_P(Engines, Schema_Upgrade, All_Engines(), Engine_Name);

// Needs no database, so it is a plain test that runs once and not once per engine.
TEST(Schema_Migrations, FollowEachOtherFromVersionTwo) {
  const Schema_Migration gap[] = {kMigrations[0], {4, "004-later.sql", ""}};
  // The empty text and null functions are enough, since Current_Version is asked here only about
  // the migration list.
  Engine_Schema schema{"", gap, nullptr, nullptr, nullptr};
  try {
    detail::Current_Version(schema, kSource);
    ADD_FAILURE() << "a gap was taken";
  } catch (const Database_Error& e) {
    EXPECT_NE(e.Description().find("004-later.sql is version 4 where version 3 is next"),
              std::string::npos)
        << e.Description();
  }
  // Without the entry that skips version 3, the list ends at version 2. With no entries at all,
  // the base schema counts as version 1.
  schema.migrations = std::span(gap).first(1);
  EXPECT_EQ(detail::Current_Version(schema, kSource), 2);
  schema.migrations = {};
  EXPECT_EQ(detail::Current_Version(schema, kSource), 1);
}

}  // namespace
}  // namespace morvek::test
