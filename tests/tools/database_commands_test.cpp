// morvek db init, import and stats on real SQLite files: what lands in the tables, and
// that a failed import leaves the database exactly as it was.

#include <signal.h>

#include <chrono>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

// Runs the tool's database commands, then looks into the database with SQL of its own, so that a
// reported success or rollback is checked against the rows themselves. Tests that need data feed
// the walk log through import and compare exit status, output text and table contents. Under rule
// set 0 that log yields two locked fixes, 19:49:11 and 19:49:12, and the expected counts, span and
// distances follow from them. The rollback tests start from a snapshot or from empty tables, make
// an import fail, and require the same rows afterwards.
class Morvek_Database : public Tool_Test {
 protected:
  // Every row of the two tables an import writes, as text, to compare before and after.
  static std::string Contents(const std::string& db) {
    // Identifiers are part of the text, so rows deleted and stored again under new numbers show up
    // as a change. The "#" keeps the list of events apart from the list of readings.
    return Query(db,
                 "SELECT group_concat(GEOCODED_EVENT_ID || '|' || NAME || '|' || "
                 "GPS_READING_ID, ';') FROM GEOCODED_EVENTS") +
           "#" +
           Query(db,
                 "SELECT group_concat(GPS_READING_ID || '|' || LATITUDE, ';') FROM "
                 "GPS_READINGS");
  }
};

TEST_F(Morvek_Database, InitMakesTheSchemaWithStarterTypesAndNeverOverwrites) {
  std::string db = Path("new.db");
  Tool_Result r = Run_Tool({"db", "init", db});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Query(db, "SELECT group_concat(EVENT_TYPE_ID || ' ' || NAME, ', ') FROM EVENT_TYPES"),
            "1 Track point, 2 Waypoint, 3 Sighting, 4 Hazard");
  for (const char* table : {"GPS_READINGS", "GEOCODED_POINTS", "GEOCODED_EVENTS"})
    EXPECT_EQ(Count(db, table), 0) << table;

  // The existing file is plain text, not a database: the refusal must depend on the path being
  // taken, whatever the file holds.
  std::string kept = Write("kept.db", "precious");
  Expect_Refused(Run_Tool({"create-db", kept}), 1, "already exists");
  EXPECT_EQ(Read(kept), "precious");
  Expect_Refused(Run_Tool({"db", "init", Path("no/such/folder.db")}), 1,
                 "No such file or directory");
  // The older-style spelling has to build the same schema, which the four starter types show.
  EXPECT_EQ(Run_Tool({"create-db", Path("alias.db")}).status, 0);
  EXPECT_EQ(Count(Path("alias.db"), "EVENT_TYPES"), 4);
}

TEST_F(Morvek_Database, ImportSavesEachKthLockedFixAsAnEventWithItsReading) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  Tool_Result r = Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The log decodes to three fixes under rule set 0, but the one at 19:49:14 is unlocked and must
  // not become an event.
  EXPECT_NE(r.err.find("2 events of observer ann, type 1 (Track point)"), std::string::npos)
      << r.err;
  EXPECT_EQ(Query(db,
                  "SELECT group_concat(NAME || ' ' || OBSERVER_MONIKER || ' ' || "
                  "EVENT_TYPE_ID, ', ') FROM GEOCODED_EVENTS"),
            "2009-08-01T19:49:11Z ann 1, 2009-08-01T19:49:12Z ann 1");
  // Each event has a reading of its own with the fix's values (GMT as a day serial).
  EXPECT_EQ(Query(db,
                  "SELECT COUNT(DISTINCT r.GPS_READING_ID) FROM GEOCODED_EVENTS e JOIN "
                  "GPS_READINGS r ON r.GPS_READING_ID = e.GPS_READING_ID"),
            "2");
  // Worked from the first sentence: 35 + 46.8240 / 60 = 35.7804, and 78 + 38.3460 / 60 = 78.6391,
  // negative for west. Day 40026 is 2009-08-01, and 19:49:11 is 19 * 3600 + 49 * 60 + 11 = 71351
  // seconds into it. A locked fix is stored as -1, not 1.
  EXPECT_EQ(Query(db,
                  "SELECT round(LATITUDE, 4) || ' ' || round(LONGITUDE, 4) || ' ' || SPEED || "
                  "' ' || DIRECTION || ' ' || LOCKED || ' ' || round((GMT - 40026) * 86400) "
                  "FROM GPS_READINGS ORDER BY GPS_READING_ID LIMIT 1"),
            "35.7804 -78.6391 2.5 90.0 -1 71351.0");

  // Every second locked fix, of type 3, from standard input.
  r = Run_Tool({"import", "-", "--db", db, "--observer", "bob", "--type", "3", "--every", "2"},
               Input(Walk_Log()));
  ASSERT_EQ(r.status, 0) << r.err;
  // Counting starts with the first locked fix, so 19:49:11 is saved, 19:49:12 skipped and 19:49:15
  // saved. The last one is there because this import leaves out "--rules 0", which does not take
  // that sentence.
  EXPECT_EQ(Query(db,
                  "SELECT group_concat(NAME, ', ') FROM GEOCODED_EVENTS WHERE "
                  "OBSERVER_MONIKER = 'bob' AND EVENT_TYPE_ID = 3"),
            "2009-08-01T19:49:11Z, 2009-08-01T19:49:15Z");
}

TEST_F(Morvek_Database, AFailedImportLeavesTheDatabaseAsItWas) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "first", "--rules", "0"}).status, 0);
  const std::string before = Contents(db);

  // The database refuses the third event of the next import, part way through.
  Execute(db,
          "CREATE TRIGGER full BEFORE INSERT ON GEOCODED_EVENTS WHEN (SELECT COUNT(*) FROM "
          "GEOCODED_EVENTS) >= 4 BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
  // Five walks of two locked fixes make the 10 events of the message. Two events are stored
  // already, so the trigger lets two more in and stops the third, when the count has reached 4.
  // ABORT undoes only the failing statement, so the import itself must take back the two it had
  // saved.
  std::string more;
  for (int i = 0; i < 5; ++i) more += Walk_Log();
  Expect_Refused(Run_Tool({"import", Write("more.log", more), "--db", db, "--observer", "second",
                           "--rules", "0"}),
                 1, "cannot save event 3 of 10: the disk is full; nothing was imported");
  EXPECT_EQ(Contents(db), before);

  // Inputs that hold nothing to import never touch it.
  Execute(db, "DROP TRIGGER full");
  // The expected text is a std::string because one case builds it from a path in the test's
  // directory.
  struct Case {
    std::string log;
    std::string says;
  };
  // The ELF bytes need the explicit length 10, or the string would end at the first NUL. The
  // literal is split after \x7F because the "E" would otherwise be read as another hex digit.
  const Case cases[] = {
      {Write("binary.log", std::string("\x7F"
                                       "ELF\x02\x01\x01\0\0\0",
                                       10) +
                               std::string(3000, '\xAA')),
       "the input holds binary data); nothing was imported"},
      {Write("unlocked.log",
             With_Checksum("GPRMC,194914.00,V,3546.8260,N,07838.3300,W,0.0,0.0,010809,,,N") + "\n"),
       "holds no locked fix"},
      {Path("missing.log"), "cannot read " + Path("missing.log") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    Expect_Refused(Run_Tool({"import", c.log, "--db", db, "--observer", "third"}), 1, c.says);
  }
  EXPECT_EQ(Contents(db), before);
}

// Interrupted part way (Ctrl-C while the progress line counts), the import takes back
// what it saved.
TEST_F(Morvek_Database, AnInterruptedImportLeavesTheDatabaseAsItWas) {
  std::string db = New_Database();
  std::string log;
  for (int i = 0; i < 2000; ++i) log += Walk_Log();
  Tool_Process import({"import", Write("long.log", log), "--db", db, "--observer", "ann"},
                      Stderr_On_Terminal());
  // Both parts of the progress line must appear before the signal goes out, so that it lands while
  // events are being counted. The 2000 walks keep the import busy long enough for that.
  ASSERT_TRUE(import.Wait_For_Err("import: 1", std::chrono::seconds(30)));
  ASSERT_TRUE(import.Wait_For_Err(" of ", std::chrono::seconds(30)));
  import.Signal(SIGINT);
  Tool_Result r = import.Finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("morvek import: interrupted; nothing was imported"), std::string::npos)
      << r.err;
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 0);
  EXPECT_EQ(Count(db, "GPS_READINGS"), 0);
}

TEST_F(Morvek_Database, FilesThatAreNotOurDatabasesAreNamedAsSuch) {
  std::string log = Write("walk.log", Walk_Log());
  std::string other = Path("other.db");
  Execute(other, "CREATE TABLE NOTES (TEXT VARCHAR(10))");
  struct Case {
    std::string db;
    const char* says;
  };
  // The cases go from no file, through a file that is not SQLite and a SQLite file without the
  // expected tables, to a directory. Each must give the same reason in all three commands.
  const Case cases[] = {
      {Path("missing.db"), "cannot open database"},
      {Write("text.db", "just some text, long enough to be no SQLite header at all\n"),
       "is not a Morvek database (file is not a database)"},
      {other, "is not a Morvek database (no table GPS_READINGS)"},
      {dir_.string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    Expect_Refused(Run_Tool({"import", log, "--db", c.db, "--observer", "ann"}), 1, c.says);
    Expect_Refused(Run_Tool({"stats", "--db", c.db}), 1, c.says);
    Expect_Refused(Run_Tool({"export", "--db", c.db, "--format", "csv"}), 1, c.says);
  }
  // SQLite can create a missing file on opening, so the refusals alone would not prove that none
  // was made.
  EXPECT_FALSE(fs::exists(Path("missing.db")));
  EXPECT_EQ(Count(other, "NOTES"), 0);
}

TEST_F(Morvek_Database, StatsCountsByTypeAndObserverWithSpanAndDistance) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"}).status, 0);
  ASSERT_EQ(
      Run_Tool({"import", log, "--db", db, "--observer", "bob", "--type", "3", "--rules", "0"})
          .status,
      0);
  // The expected 30 ft is 0.0057 miles * 5280, rounded. Both observers walked the same log, so
  // their rows match.
  Tool_Result r = Run_Tool({"stats", "--db", db});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each walked 0.0060 minutes of longitude east and 0.0010 north: about 0.0057 miles.
  EXPECT_EQ(r.out,
            "events                     4\n"
            "first   2009-08-01T19:49:11Z\n"
            "last    2009-08-01T19:49:12Z\n"
            "span                     1 s\n"
            "\n"
            "event type   events\n"
            "Track point       2\n"
            "Sighting          2\n"
            "\n"
            "observer  events  distance\n"
            "ann            2     30 ft\n"
            "bob            2     30 ft\n");
  // "b%" is a pattern that matches bob. The start time drops his 19:49:11 event, and an end given
  // as a date alone takes in that whole day, so 19:49:12 stays.
  r = Run_Tool({"stats", "--db", db, "--observer", "b%", "--type", "3", "--from",
                "2009-08-01T19:49:12", "--to", "2009-08-01"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("events                     1\nfirst   2009-08-01T19:49:12Z\n", 0), 0u)
      << r.out;
}

// Names another program stored are shown, not obeyed: ESC, BEL and the other control
// characters print as \xNN.
TEST_F(Morvek_Database, StatsShowsControlCharactersInNamesAsEscapes) {
  std::string db = New_Database();
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", "ann", "--rules", "0"}).status, 0);
  Execute(db, "UPDATE GEOCODED_EVENTS SET OBSERVER_MONIKER = 'ann' || char(27) || '[2J'");
  Execute(db,
          "UPDATE EVENT_TYPES SET NAME = 'Track' || char(7) || char(13) WHERE EVENT_TYPE_ID = 1");
  Tool_Result r = Run_Tool({"stats", "--db", db});
  ASSERT_EQ(r.status, 0) << r.err;
  // Columns are padded by the escaped text: "Track\x07\x0d" counts as 13 characters, and the count
  // is aligned after it.
  EXPECT_NE(r.out.find("\nTrack\\x07\\x0d       2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nann\\x1b[2J       2     30 ft\n"), std::string::npos) << r.out;
  // Searches the whole output, since a raw byte could also slip out beside a correctly escaped
  // name.
  EXPECT_EQ(r.out.find_first_of("\x07\x1b\r"), std::string::npos);
}

}  // namespace
}  // namespace morvek::test
