// morvek db version and db upgrade on SQLite files: a database made before schema
// versions were kept, one of the current version, a newer one and files that are none.

#include <string>

#include "morvek/database.hpp"
#include "support/version_one_schema.hpp"
#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

class Morvek_Schema : public Tool_Test {
 protected:
  static std::string Current() { return std::to_string(Current_Schema_Version()); }
};

TEST_F(Morvek_Schema, UpgradeBringsADatabaseFromBeforeVersionsToTheCurrentOneWithItsData) {
  // The releases before schema versions made this file: their tables, no version mark.
  const std::string db = Path("old.db");
  // The one event type is added by hand because the import below stores events of type 1, which
  // must exist.
  Execute(db, std::string(kVersionOneSqlite) +
                  "INSERT INTO EVENT_TYPES VALUES (1, 'Track point', 1, 'dot.ico');");
  const std::string log = Write("walk.nmea", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "1"}).status, 0);
  // Both outputs are taken before the upgrade and compared with the same commands after it, which
  // shows that the data came through unchanged.
  const Tool_Result stats = Run_Tool({"stats", "--db", db});
  const Tool_Result csv = Run_Tool({"export", "--db", db, "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;

  Tool_Result version = Run_Tool({"db", "version", db});
  EXPECT_EQ(version.status, 0) << version.err;
  // A file without a version mark counts as version 1.
  EXPECT_EQ(version.out, "1\n");

  Tool_Result upgrade = Run_Tool({"db", "upgrade", db});
  ASSERT_EQ(upgrade.status, 0) << upgrade.err;
  EXPECT_EQ(upgrade.out, "");
  // While the current version is still 1 there is nothing to upgrade, so the expected message
  // depends on it.
  EXPECT_EQ(upgrade.err, Current_Schema_Version() == 1
                             ? db + " has schema version 1, the current one: nothing to do\n"
                             : "upgraded " + db + " from schema version 1 to " + Current() + "\n");
  EXPECT_EQ(Run_Tool({"db", "version", db}).out, Current() + "\n");
  EXPECT_EQ(Run_Tool({"stats", "--db", db}).out, stats.out);
  EXPECT_EQ(Run_Tool({"export", "--db", db, "--format", "csv"}).out, csv.out);

  // Again: nothing to do.
  upgrade = Run_Tool({"db", "upgrade", db});
  EXPECT_EQ(upgrade.status, 0);
  EXPECT_EQ(upgrade.err,
            db + " has schema version " + Current() + ", the current one: nothing to do\n");
}

TEST_F(Morvek_Schema, ANewDatabaseHasTheCurrentVersion) {
  const std::string db = New_Database();
  EXPECT_EQ(Query(db, "PRAGMA user_version"), Current());
  Tool_Result version = Run_Tool({"db", "version", db});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, Current() + "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(Morvek_Schema, ANewerDatabaseIsShownButNotUpgraded) {
  const std::string db = New_Database();
  // One above the current version, so the file counts as newer whatever that version is.
  const std::string newer = std::to_string(Current_Schema_Version() + 1);
  Execute(db, "PRAGMA user_version = " + newer);
  const std::string says =
      "has schema version " + newer + ", newer than version " + Current() + " of this morvek";

  Expect_Refused(Run_Tool({"db", "upgrade", db}), 1, says);
  // The refused upgrade must leave the mark alone.
  EXPECT_EQ(Query(db, "PRAGMA user_version"), newer);
  Tool_Result version = Run_Tool({"db", "version", db});
  // Asking for the version still succeeds: the number goes to standard output, the warning to
  // standard error.
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, newer + "\n");
  EXPECT_NE(version.err.find(says), std::string::npos) << version.err;
}

TEST_F(Morvek_Schema, FilesThatAreNotOurDatabasesAreNamedAsSuch) {
  const std::string other = Path("other.db");
  Execute(other, "CREATE TABLE NOTES (TEXT VARCHAR(10))");
  struct Case {
    std::string db;
    const char* says;
  };
  const Case cases[] = {
      {Path("missing.db"), "cannot open database"},
      {other, "is not a Morvek database (no table GPS_READINGS)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    for (const char* sub : {"upgrade", "version"})
      Expect_Refused(Run_Tool({"db", sub, c.db}), 1, c.says);
  }
  // SQLite by default creates a missing file on opening it, so this makes sure that neither
  // command left one behind.
  EXPECT_FALSE(fs::exists(Path("missing.db")));
  // 0 is SQLite's value for a file never marked: the foreign database was not stamped.
  EXPECT_EQ(Query(other, "PRAGMA user_version"), "0");
}

}  // namespace
}  // namespace morvek::test
