// morvek fences import and check, and import --fences, on the test walk.

#include <gtest/gtest.h>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

// A gate the walk passes through going east: in between its first two fixes, out before
// its fourth. Its name needs JSON escaping.
const char* const kGate =
    R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"Gate \"A\""},)"
    R"("geometry":{"type":"Polygon","coordinates":[[[-78.63905,35.7803],[-78.6388,35.7803],)"
    R"([-78.6388,35.7806],[-78.63905,35.7806],[-78.63905,35.7803]]]}},)"
    R"({"type":"Feature","properties":{"name":"far","radius":10},)"
    R"("geometry":{"type":"Point","coordinates":[0,0]}}]})";

// Compared whole with standard output, so the order of the keys, the escaped quotes and the last
// newline all count. The times fall between fixes: they are when the walk crosses the edge, not
// when a fix was taken.
const char* const kEvents =
    R"({"time":"2009-08-01T19:49:11.495Z","observer":"walk","region":"Gate \"A\"","event":"enter"})"
    "\n"
    R"({"time":"2009-08-01T19:49:13.828Z","observer":"walk","region":"Gate \"A\"","event":"exit"})"
    "\n";

class Fences_Command : public Tool_Test {
 protected:
  std::string Fence_Database() { return New_Database(); }
};

// Reads the walk from a file and then from standard input. The second region, a circle of radius
// 10 at 0,0, counts among the 2 regions but gives no event. The first run names no observer, and
// its events carry "walk", the log's name without its extension.
TEST_F(Fences_Command, Check_A_Log_Against_A_File) {
  const std::string log = Write("walk.log", Walk_Log());
  const std::string regions = Write("gate.geojson", kGate);
  Tool_Result r = Run_Tool({"fences", "check", log, "--regions", regions, "--rules", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kEvents);
  EXPECT_NE(r.err.find("against 2 regions: 2 events"), std::string::npos) << r.err;
  // With a dwell shorter than the stay, and from standard input under another observer.
  Tool_Options input = Input(Walk_Log());
  // The stay runs from 11.495 to 13.828, about 2.3 seconds, so a dwell of 1 second is reached
  // inside it, at 11.495 + 1 = 12.495. That puts a dwell event beside the enter and the exit,
  // three lines in all.
  r = Run_Tool({"fences", "check", "-", "--regions", regions, "--observer", "bo", "--dwell", "1",
                "--rules", "1"},
               input);
  EXPECT_EQ(Lines_Of(r.out).size(), 3u);
  EXPECT_NE(
      r.out.find(
          R"("time":"2009-08-01T19:49:12.495Z","observer":"bo","region":"Gate \"A\"","event":"dwell")"),
      std::string::npos)
      << r.out;
}

// Each step builds on the database the one before it left: regions first, then a check against
// them, then an import that saves the crossings.
TEST_F(Fences_Command, Import_Regions_Then_Check_And_Import_With_Fences) {
  const std::string db = Fence_Database();
  const std::string regions = Write("gate.geojson", kGate);
  Tool_Result r = Run_Tool({"fences", "import", regions, "--db", db});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(db, "GEOFENCE_REGIONS"), 2);
  const std::string log = Write("walk.log", Walk_Log());
  r = Run_Tool({"fences", "check", log, "--db", db, "--rules", "1"});
  EXPECT_EQ(r.out, kEvents);

  // The observer has to be "walk" here, because the last check reads the name back from the
  // database and compares with the same expected text.
  r = Run_Tool({"import", log, "--db", db, "--observer", "walk", "--fences", "--rules", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Query(db,
                  "SELECT COUNT(*) FROM GEOCODED_EVENTS E JOIN EVENT_TYPES T ON "
                  "E.EVENT_TYPE_ID = T.EVENT_TYPE_ID WHERE T.NAME LIKE 'Geofence%'"),
            "2");
  EXPECT_EQ(Query(db, "SELECT GROUP_CONCAT(NAME, ',') FROM EVENT_TYPES WHERE EVENT_TYPE_ID > 4"),
            "Geofence enter,Geofence exit");
  // The name is stored with plain quotes; the backslashes belong to the JSON form only.
  EXPECT_EQ(Query(db,
                  "SELECT E.NAME FROM GEOCODED_EVENTS E JOIN EVENT_TYPES T ON "
                  "E.EVENT_TYPE_ID = T.EVENT_TYPE_ID WHERE T.NAME = 'Geofence exit'"),
            "Gate \"A\"");
  // The stored track gives the same events; the saved crossings are not taken as fixes.
  r = Run_Tool({"fences", "check", "--db", db});
  EXPECT_EQ(r.out, kEvents);
}

TEST_F(Fences_Command, Has_Its_Help) {
  EXPECT_NE(Run_Tool({"--help"}).out.find("  fences "), std::string::npos);
  for (const char* ask : {"--help", "-h"}) {
    // Help is asked for after a sub-command that has neither a log nor regions, and must still win
    // over the complaint about them.
    const Tool_Result help = Run_Tool({"fences", "check", ask});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: morvek fences import", 0), 0u) << help.out;
  }
}

// Status 2 stands for a mistake on the command line, 1 for a file or database that cannot serve.
TEST_F(Fences_Command, Mistakes_Get_One_Line) {
  const std::string log = Write("walk.log", Walk_Log());
  Expect_Refused(Run_Tool({"fences", "check", log}), 2, "give --regions FILE or --db FILE");
  Expect_Refused(Run_Tool({"fences", "lookup"}), 2, "unknown fences command");
  const std::string bad =
      Write("bad.geojson", R"({"type":"LineString","coordinates":[[0,0],[1,1]]})");
  // A line is sound GeoJSON but encloses no area, so it is refused for its kind, not its syntax.
  Expect_Refused(Run_Tool({"fences", "check", log, "--regions", bad}), 1, "is not a region");
  // A database of schema version 1 has no region table; nothing is written.
  const std::string db = Path("old.db");
  ASSERT_EQ(Run_Tool({"db", "init", "--schema-version", "1", db}).status, 0);
  Expect_Refused(Run_Tool({"fences", "import", Write("g.geojson", kGate), "--db", db}), 1,
                 "no table GEOFENCE_REGIONS");
  // The log itself is good, so an import that looked for the region table too late would leave
  // events behind; the count below must stay 0.
  Expect_Refused(Run_Tool({"import", log, "--db", db, "--observer", "x", "--fences"}), 1,
                 "no table GEOFENCE_REGIONS");
  EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 0);
}

}  // namespace
}  // namespace morvek::test
