// The commands under rule set 2, the default: decode's new fields, the formats of export
// and stats, and a live recording over a pseudo-terminal that saves the fixes decode gives.

#include <chrono>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

// Three epochs of a receiver at 5 Hz: RMC, GGA, GSA, GST each; then one without a fix.
std::string Cycle_Log() {
  // Makes 14 lines: three epochs of four sentences, then two without a position. The expected
  // summaries and counts in the tests below depend on this shape.
  std::string log;
  const char* times[] = {"101553.000", "101553.200", "101553.400"};
  // The altitude rises by 0.5 and then falls by 1.3, which gives the stats test different figures
  // for gain and loss.
  const char* altitudes[] = {"120.5", "121.0", "119.7"};
  for (int i = 0; i < 3; ++i) {
    const std::string t = times[i];
    // NMEA writes degrees and minutes together: 4807.0380 is 48 + 7.038/60 = 48.1173, and
    // 01131.0000 is 11 + 31/60 = 11.516666666666667, the coordinates expected below.
    log += With_Checksum("GNRMC," + t + ",A,4807.0380,N,01131.0000,E,1.5,45.0,120319,,,A") + "\r\n";
    log += With_Checksum("GNGGA," + t + ",4807.0380,N,01131.0000,E,1,09,0.8," + altitudes[i] +
                         ",M,47.1,M,,") +
           "\r\n";
    // GSA carries no time, so only its place between the timed sentences ties it to an epoch. Its
    // 1.6, 0.8 and 1.4 are the position, horizontal and vertical dilution.
    log += With_Checksum("GNGSA,A,3,04,05,09,12,24,,,,,,,,1.6,0.8,1.4,1") + "\r\n";
    log += With_Checksum("GPGST," + t + ",0.5,1.2,0.8,45.0,1.1,0.9,2.1") + "\r\n";
  }
  // Status V marks a receiver without a fix. Time and date are still filled in, so the epoch can
  // be reported with a time and a null position.
  log += With_Checksum("GNRMC,101553.600,V,,,,,,,120319,,,N") + "\r\n";
  log += With_Checksum("GNGGA,101553.600,,,,,0,00,99.9,,,,,,") + "\r\n";
  return log;
}

class Complete_Fix_Commands : public Tool_Test {};

TEST_F(Complete_Fix_Commands, DecodeWritesTheCompleteFixPerEpoch) {
  std::string log = Write("cycle.log", Cycle_Log());
  Tool_Result json = Run_Tool({"decode", log});
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<std::string> lines = Lines_Of(json.out);
  ASSERT_EQ(lines.size(), 4u) << json.out;
  // The second epoch, at .200: its altitude 121.0 is written in shortest form as 121. No sentence
  // of the log tells the satellites in view, so JSON leaves that key out.
  EXPECT_EQ(lines[1],
            "{\"time\":\"2019-03-12T10:15:53.200Z\",\"lat\":48.1173,\"lon\":11.516666666666667,"
            "\"speed\":1.5,\"track\":45,\"locked\":true,\"alt\":121,\"geoid_sep\":47.1,"
            "\"quality\":1,\"mode\":3,\"sats_used\":9,\"pdop\":1.6,\"hdop\":0.8,\"vdop\":1.4,"
            "\"err_lat\":1.1,\"err_lon\":0.9,\"err_alt\":2.1}");
  EXPECT_EQ(lines[3].rfind("{\"time\":\"2019-03-12T10:15:53.600Z\",\"lat\":null", 0), 0u)
      << lines[3];
  EXPECT_NE(lines[3].find("\"locked\":false"), std::string::npos);
  // 14 lines are 3 x 4 + 2, the RMC sentences 3 + 1, and the four fixes one per epoch, the last of
  // them unlocked.
  EXPECT_NE(json.err.find("14 lines, 4 RMC sentences, 14 sentences decoded, 4 fixes (1 unlocked)"),
            std::string::npos)
      << json.err;

  Tool_Result csv = Run_Tool({"decode", "--format", "csv", log});
  lines = Lines_Of(csv.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "time,lat,lon,speed,track,locked,alt,geoid_sep,quality,mode,sats_used,sats_view,pdop,"
            "hdop,vdop,err_lat,err_lon,err_alt");
  // A whole second is written without a fraction, and the unknown sats_view stays as an empty cell
  // between 9 and 1.6, so the later columns keep their places.
  EXPECT_EQ(lines[1],
            "2019-03-12T10:15:53Z,48.1173,11.516666666666667,1.5,45,true,120.5,47.1,1,3,9,,1.6,0.8,"
            "1.4,1.1,0.9,2.1");

  Tool_Result xml = Run_Tool({"decode", "--format", "xml", log});
  EXPECT_NE(xml.out.find("<GMT>2019-03-12T10:15:53.400Z</GMT>"), std::string::npos) << xml.out;
  EXPECT_NE(xml.out.find("<ALTITUDE>119.7</ALTITUDE>"), std::string::npos);

  // A receiver of GGA alone gives fixes.
  std::string gga_only =
      Write("gga.log", With_Checksum("GPGGA,101553.00,4807.0380,N,01131.0000,E,1,09,"
                                     "0.8,120.5,M,47.1,M,,") +
                           "\n" +
                           With_Checksum("GPGGA,101554.00,4807.0390,N,01131.0000,E,"
                                         "1,09,0.8,120.6,M,47.1,M,,") +
                           "\n");
  // GGA has a time but no date, so the check below starts at the "T" and leaves the date open. The
  // second latitude is 48 + 7.039/60.
  Tool_Result gga = Run_Tool({"decode", gga_only});
  ASSERT_EQ(gga.status, 0) << gga.err;
  EXPECT_EQ(Lines_Of(gga.out).size(), 2u);
  EXPECT_NE(gga.out.find("T10:15:54Z\",\"lat\":48.11731666666667"), std::string::npos) << gga.out;
}

TEST_F(Complete_Fix_Commands, ExportAndStatsCarryAltitudesAndQuality) {
  std::string db = New_Database();
  std::string log = Write("cycle.log", Cycle_Log());
  Tool_Result imported = Run_Tool({"import", log, "--db", db, "--observer", "ann"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Three events come from four fixes because the epoch without a position is not saved.
  EXPECT_NE(imported.err.find("3 events of observer ann"), std::string::npos) << imported.err;
  // The exact coordinates are stored.
  EXPECT_EQ(Query(db, "SELECT printf('%!.17g', LONGITUDE) FROM GPS_READINGS LIMIT 1"),
            "11.516666666666667");

  Tool_Result gpx = Run_Tool({"export", "--db", db, "--format", "gpx"});
  ASSERT_EQ(gpx.status, 0) << gpx.err;
  EXPECT_NE(gpx.out.find("<trkpt lat=\"48.1173\" lon=\"11.516666666666667\"><ele>121</ele>"
                         "<time>2019-03-12T10:15:53.200Z</time><fix>3d</fix><sat>9</sat>"
                         "<hdop>0.8</hdop><vdop>1.4</vdop><pdop>1.6</pdop></trkpt>"),
            std::string::npos)
      << gpx.out;
  // GeoJSON puts longitude before latitude, with the altitude third; 120.5 belongs to the first
  // event.
  Tool_Result geojson = Run_Tool({"export", "--db", db, "--format", "geojson"});
  EXPECT_NE(geojson.out.find("\"coordinates\":[11.516666666666667,48.1173,120.5]"),
            std::string::npos)
      << geojson.out;
  Tool_Result stats = Run_Tool({"stats", "--db", db});
  EXPECT_NE(stats.out.find("observer  events  distance  gained m  lost m"), std::string::npos)
      << stats.out;
  // From 120.5 to 121.0 is 0.5 gained, from 121.0 to 119.7 is 1.3 lost. The position never
  // changes, so the distance is 0.
  EXPECT_NE(stats.out.find("ann            3      0 ft       0.5     1.3"), std::string::npos)
      << stats.out;
}

// morvek replay LOG into morvek record --rules 2 saves the fixes morvek decode gives.
TEST_F(Complete_Fix_Commands, RecordOverAPtySavesTheFixesDecodeGives) {
  std::string db = New_Database();
  std::string log = Write("cycle.log", Cycle_Log());
  // The replay has to start first, because the first line it prints is the device path that record
  // opens.
  Tool_Process replay({"replay", log, "--rate", "5"});
  std::string device = replay.First_Line(5s);
  ASSERT_FALSE(device.empty());
  // The three seconds bound the recording if the device does not go away by itself. The baud rate
  // differs from no expected value by chance: the message checked below must repeat it.
  Tool_Result record = Run_Tool({"record", "--device", device, "--db", db, "--observer", "rec",
                                 "--seconds", "3", "--rules", "2", "--baud", "9600"});
  // The replay ends once its log is sent and taken: recording ends there, with exit status
  // 1 for the device that went away (or 0 when the seconds ran out first).
  EXPECT_TRUE(record.status == 0 ||
              record.err.find(device + " is gone: the device closed") != std::string::npos)
      << record.err;
  EXPECT_EQ(replay.Finish().status, 0);
  EXPECT_NE(record.err.find(" at 9600 baud into "), std::string::npos) << record.err;

  // Each locked fix of decode as "time|lat|lon", the coordinates read as doubles.
  auto split = [](const std::string& text, char at) {
    // Empty cells are kept, so "a,,b" gives three cells and a column keeps its index when earlier
    // ones are blank. Text without a separator comes back as one cell.
    std::vector<std::string> cells;
    std::size_t start = 0, end;
    while ((end = text.find(at, start)) != std::string::npos) {
      cells.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    cells.push_back(text.substr(start));
    return cells;
  };
  // The two sources may spell one double with different digits, so coordinates are compared as
  // numbers, exactly and without tolerance; times are compared as text. A row without three cells
  // counts as different, which also keeps the indexing in range.
  auto same = [&](const std::string& a, const std::string& b) {
    std::vector<std::string> x = split(a, '|'), y = split(b, '|');
    return x.size() == 3 && y.size() == 3 && x[0] == y[0] &&
           std::strtod(x[1].c_str(), nullptr) == std::strtod(y[1].c_str(), nullptr) &&
           std::strtod(x[2].c_str(), nullptr) == std::strtod(y[2].c_str(), nullptr);
  };
  std::vector<std::string> decoded;
  for (const std::string& line : Lines_Of(Run_Tool({"decode", "--format", "csv", log}).out)) {
    std::vector<std::string> cells = split(line, ',');
    // Cell 5 is the locked column. The header has the word "locked" there and the last epoch
    // "false", so both drop out and three rows remain.
    if (cells.size() > 5 && cells[5] == "true")
      decoded.push_back(cells[0] + "|" + cells[1] + "|" + cells[2]);
  }
  // The event's name is expected to be the time of its fix, since it is matched with decode's time
  // cell.
  std::vector<std::string> saved =
      split(Query(db,
                  "SELECT group_concat(e.NAME || '|' || printf('%!.17g', r.LATITUDE) || '|' || "
                  "printf('%!.17g', r.LONGITUDE), char(10)) FROM GEOCODED_EVENTS e JOIN "
                  "GPS_READINGS r USING (GPS_READING_ID) ORDER BY e.GEOCODED_EVENT_ID"),
            '\n');
  ASSERT_EQ(decoded.size(), 3u);
  // Stops the test on unequal sizes, because the loop below indexes both vectors with one counter.
  ASSERT_EQ(saved.size(), decoded.size()) << record.err;
  for (std::size_t i = 0; i < saved.size(); ++i)
    EXPECT_TRUE(same(saved[i], decoded[i])) << saved[i] << " vs " << decoded[i];
}

}  // namespace
}  // namespace morvek::test
