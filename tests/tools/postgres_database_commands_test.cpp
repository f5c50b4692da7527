// The database commands on a PostgreSQL server named by a connection string (the test
// program's private cluster): db init, import, stats and export work as on a file, and no
// message repeats the password.

#include "morvek/database.hpp"
#include "postgres_tool_fixture.hpp"

namespace morvek::test {
namespace {

// Runs the command-line tool against the server database that server_ names and checks exit
// status, messages and stored rows, passing nearly every result to Expect_No_Password. The tests
// count on starting without the Morvek tables: two begin with a db init that must succeed, the
// demo must report creating the database on its first run, and the last test needs the tables to
// be absent.
class Morvek_On_PostgreSQL : public Postgres_Tool_Test {
 protected:
  Morvek_On_PostgreSQL() : Postgres_Tool_Test("tools_test") {}

  // Searches both streams, since commands differ in where they report. An empty password would be
  // found at position 0 and fail each check, so the test cannot pass for want of a password to
  // look for.
  void Expect_No_Password(const Tool_Result& r) const {
    const std::string& password = Postgres_Cluster::Get().Password();
    EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
  }
};

TEST_F(Morvek_On_PostgreSQL, InitImportStatsAndExportWorkOnAServer) {
  Tool_Result init = Run_Tool({"db", "init", server_});
  ASSERT_EQ(init.status, 0) << init.err;
  EXPECT_NE(init.err.find("created the server database"), std::string::npos) << init.err;
  Expect_No_Password(init);

  std::string log = Write("walk.nmea", Walk_Log());
  // Type 2 is what makes "Waypoint" appear in the stats below; another type here would break that
  // check.
  Tool_Result import =
      Run_Tool({"import", log, "--db", server_, "--observer", "ann", "--type", "2"});
  ASSERT_EQ(import.status, 0) << import.err;
  Expect_No_Password(import);

  Tool_Result stats = Run_Tool({"stats", "--db", server_});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("ann"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("Waypoint"), std::string::npos) << stats.out;

  // record names the server database as every command does (it printed the string before).
  Tool_Result record =
      Run_Tool({"record", "--simulator", "--db", server_, "--observer", "rec", "--seconds", "1"});
  EXPECT_EQ(record.status, 0) << record.err;
  EXPECT_NE(record.err.find("into the server database as observer rec"), std::string::npos)
      << record.err;
  Expect_No_Password(record);

  Tool_Result csv = Run_Tool({"export", "--db", server_, "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_GT(Lines_Of(csv.out).size(), 1u) << csv.out;

  // A second init finds the tables there and changes nothing.
  Tool_Result again = Run_Tool({"db", "init", server_});
  // Only the status is checked here; the wording of the refusal is covered by the next test.
  EXPECT_EQ(again.status, 1);
  Expect_No_Password(again);
  // The text compared was captured before the record step, so this covers that step as well as the
  // second init: anything either one adds to what stats prints breaks the equality.
  EXPECT_EQ(Run_Tool({"stats", "--db", server_}).out, stats.out);
}

TEST_F(Morvek_On_PostgreSQL, ASecondInitSaysTheTablesAreThereAndTheVersionCommandsWork) {
  ASSERT_EQ(Run_Tool({"db", "init", server_}).status, 0);
  // Taken from the library, so the expected messages follow a schema version change without edits
  // here.
  const std::string current = std::to_string(Current_Schema_Version());
  Tool_Result again = Run_Tool({"db", "init", server_});
  Expect_Refused(again, 1,
                 "the server database already holds the Morvek tables (schema version " + current +
                     "): nothing was changed");
  Expect_No_Password(again);

  Tool_Result version = Run_Tool({"db", "version", server_});
  EXPECT_EQ(version.status, 0) << version.err;
  // The version must be all of standard output, with its newline, so that a script can read it.
  EXPECT_EQ(version.out, current + "\n");
  Tool_Result upgrade = Run_Tool({"db", "upgrade", server_});
  EXPECT_EQ(upgrade.status, 0) << upgrade.err;
  EXPECT_EQ(upgrade.err, "the server database has schema version " + current +
                             ", the current one: nothing to do\n");
  Expect_No_Password(upgrade);
}

TEST_F(Morvek_On_PostgreSQL, DemoRunsTwiceOnAServer) {
  Tool_Options here;
  // The demo leaves its files in its working directory; this puts them in the test's folder, where
  // the last loop looks for them.
  here.directory = Path("");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    Tool_Result r = Run_Tool({"demo", "--db", server_}, here);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    Expect_No_Password(r);
    // Compares two truths: run 1 must print the message and run 2 must not.
    EXPECT_EQ(r.out.find("created the server database") != std::string::npos, run == 1) << r.out;
    EXPECT_NE(r.out.find("57 fixes received, 57 events saved in the server database"),
              std::string::npos)
        << r.out;
    // The second run replaces the first run's events and their readings.
    EXPECT_EQ(Query("SELECT count(*) FROM GEOCODED_EVENTS"), "57");
    // Readings are counted too because a second run that replaced only the events would give 57
    // above but 114 here.
    EXPECT_EQ(Query("SELECT count(*) FROM GPS_READINGS"), "57");
  }
  for (const char* file : {"demo.nmea", "demo.gpx", "demo.geojson", "demo.svg"})
    EXPECT_TRUE(fs::exists(Path(file))) << file;
}

TEST_F(Morvek_On_PostgreSQL, AServerWithoutTheTablesIsNamedWithoutItsPassword) {
  // No db init comes first, so stats meets a server database that lacks the tables.
  Tool_Result r = Run_Tool({"stats", "--db", server_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the server database is not a Morvek database"), std::string::npos) << r.err;
  Expect_No_Password(r);
}

}  // namespace
}  // namespace morvek::test
