// morvek demo, as `make run` runs it: a generated drive through a pseudo-terminal into a
// database, its statistics, and the exports beside the database.

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

class Morvek_Demo : public Tool_Test {};

TEST_F(Morvek_Demo, RecordsTheDriveAndWritesItsExportsBesideTheDatabase) {
  std::string db = Path("demo.db");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    Tool_Result r = Run_Tool({"demo", "--database", db});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("created ") != std::string::npos, run == 1);
    EXPECT_NE(r.out.find("57 fixes received, 57 events saved in " + db), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Waypoint          6\nTrack point      51\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("demo          57"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + Path("demo.nmea") + ", " + Path("demo.gpx") + ", " +
                         Path("demo.geojson") + ", " + Path("demo.svg")),
              std::string::npos)
        << r.out;
    // A second run replaces the first run's events and their readings.
    EXPECT_EQ(Count(db, "GEOCODED_EVENTS"), 57);
    EXPECT_EQ(Count(db, "GPS_READINGS"), 57);
  }
  EXPECT_EQ(
      Query(db, "SELECT group_concat(NAME, ', ') FROM GEOCODED_EVENTS WHERE EVENT_TYPE_ID = 2"),
      "State Capitol, Pullen Park, Bell Tower, Five Points, Oakwood Cemetery, State Capitol");
  for (const char* file : {"demo.gpx", "demo.geojson", "demo.svg"})
    EXPECT_GT(fs::file_size(Path(file)), 1000u) << file;
  EXPECT_NE(Read(Path("demo.gpx")).find("<trk><name>demo</name>"), std::string::npos);
  // The drive's log decodes to the same 57 fixes that the receiver took.
  Tool_Result decoded = Run_Tool({"decode", "--rules", "0", Path("demo.nmea")});
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(Lines_Of(decoded.out).size(), 57u);
}

}  // namespace
}  // namespace morvek::test
