// Rows another program wrote that the library cannot take (a speed beyond a 32-bit float,
// text where a number belongs, a GMT that is no date): stats and every export name each
// such row by table, identifier and column, leave its event out of every format alike,
// write the rest and exit 1. Before, one such row made them all fail with a bare
// "Overflow (error 6 from Morvek)", or only the XML export fail.

#include <cstdio>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

class Morvek_Unconvertible_Rows : public Tool_Test {};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(Morvek_Unconvertible_Rows, AreNamedAndLeftOutOfEveryFormatAlike) {
  std::string base = New_Database("base.db");
  std::string log = Write("walk.log", Walk_Log());
  ASSERT_EQ(Run_Tool({"import", log, "--db", base, "--observer", "ann", "--rules", "0"}).status, 0);
  ASSERT_EQ(Run_Tool({"import", log, "--db", base, "--observer", "bob", "--rules", "0"}).status, 0);
  struct Case {
    const char* sql;
    const char* says;  // the row, after "left out event N: "
  };
  const Case cases[] = {
      {"UPDATE GPS_READINGS SET SPEED = 1e300 WHERE GPS_READING_ID = 2",
       "left out event 2: GPS_READINGS row 2, column SPEED: Overflow"},
      {"UPDATE GPS_READINGS SET DIRECTION = 1e999 WHERE GPS_READING_ID = 2",
       "left out event 2: GPS_READINGS row 2, column DIRECTION: Overflow"},
      {"UPDATE GPS_READINGS SET LATITUDE = 'north' WHERE GPS_READING_ID = 2",
       "left out event 2: GPS_READINGS row 2, column LATITUDE: Type mismatch"},
      {"UPDATE GPS_READINGS SET GMT = 1e9 WHERE GPS_READING_ID = 2",
       "left out event 2: GPS_READINGS row 2, column GMT: not a date from the year 100 to 9999"},
      {"UPDATE GEOCODED_EVENTS SET EVENT_TYPE_ID = 99999 WHERE GEOCODED_EVENT_ID = 2",
       "left out event 2: GEOCODED_EVENTS row 2, column EVENT_TYPE_ID: Overflow"},
      {"UPDATE GEOCODED_EVENTS SET GPS_READING_ID = 'first' WHERE GEOCODED_EVENT_ID = 2",
       "left out event 2: GEOCODED_EVENTS row 2, column GPS_READING_ID: Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string db = Path("bad.db");
    fs::copy_file(base, db, fs::copy_options::overwrite_existing);
    Execute(db, c.sql);

    Tool_Result stats = Run_Tool({"stats", "--db", db});
    EXPECT_EQ(stats.status, 1);
    EXPECT_EQ(stats.out.rfind("events                     3\n", 0), 0u) << stats.out;
    EXPECT_EQ(stats.err, std::string("stats: ") + c.says +
                             "\nstats: 1 event left out: its row does not convert\n");

    // Each format carries the same three events.
    const std::pair<const char*, const char*> formats[] = {{"xml", "<GEOCODED_EVENT>"},
                                                           {"gpx", "<wpt "},
                                                           {"geojson", "\"type\":\"Feature\""},
                                                           {"csv", "\n"},
                                                           {"svg", "</svg>"}};
    for (const auto& [format, item] : formats) {
      SCOPED_TRACE(format);
      Tool_Result r = Run_Tool({"export", "--db", db, "--format", format});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(std::string("export: ") + c.says + "\n"), std::string::npos) << r.err;
      const std::size_t carried = Occurrences(r.out, item);
      if (std::string(format) == "csv") {
        EXPECT_EQ(carried, 4u);  // and the header
      } else if (std::string(format) == "svg") {
        EXPECT_EQ(carried, 1u);  // the map of what is left
      } else {
        EXPECT_EQ(carried, 3u) << r.out;
      }
    }
  }
  std::printf(
      "reliability: rows that do not convert: %zu kinds through stats and 5 formats, "
      "each named and left out\n",
      std::size(cases));
}

}  // namespace
}  // namespace morvek::test
