// morvek export: each format read back by another program's parser (gpsbabel for GPX,
// Python's json, csv and XML parsers, rsvg-convert for the SVG), the selection options, and
// output files that appear whole or not at all.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <optional>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

// Exports the same four events in every format and has independent parsers read the files back, so
// that a mistake in a writer is not hidden by a matching one in a reader. Setup imports one walk
// for two observers; tests that care about quoting then rewrite the first event's text before they
// export. Later tests check which events are selected or left off the map, and what happens to the
// output file on failure and success. Where an outside program is absent, the checks that need it
// are skipped.
class Morvek_Export : public Tool_Test {
 protected:
  void SetUp() override {
    // An override replaces the base version, so the base setup has to be called explicitly, and
    // before the helpers of the fixture are used.
    Tool_Test::SetUp();
    db_ = New_Database();
    // The tests below rely on this order of imports: events 1 and 2 are ann's Track points and 3
    // and 4 are bob's Sightings, with 1 and 3 at 19:49:11 and 2 and 4 at 19:49:12.
    std::string log = Write("walk.log", Walk_Log());
    ASSERT_EQ(Run_Tool({"import", log, "--db", db_, "--observer", "ann", "--rules", "0"}).status,
              0);
    ASSERT_EQ(
        Run_Tool({"import", log, "--db", db_, "--observer", "bob", "--type", "3", "--rules", "0"})
            .status,
        0);
  }

  // A name and notes that every format must quote, on the first event.
  void Give_The_First_Event_Awkward_Text() {
    // The ampersand, quotes and angle brackets need escaping in XML, the quotes in JSON, and the
    // comma, quotes and line break in CSV.
    Execute(db_,
            "UPDATE GEOCODED_EVENTS SET NAME = 'Tom & \"Jerry\" <3>, again', Notes = "
            "'line one\nline two' WHERE GEOCODED_EVENT_ID = 1");
  }

  // Exports into a file and returns its path.
  std::string Export(const std::string& format, std::vector<std::string> more = {}) {
    // The name depends on the format alone, so a second export of one format within a test
    // replaces the first.
    std::string out = Path("events." + format);
    std::vector<std::string> args{"export", "--db", db_, "--format", format, "-o", out};
    args.insert(args.end(), more.begin(), more.end());
    Tool_Result r = Run_Tool(args);
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // string, so a failure is recorded here and the test goes on.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    return out;
  }

  std::string db_;
};

TEST_F(Morvek_Export, GpxReadsInGpsbabelWithTheSamePoints) {
  Give_The_First_Event_Awkward_Text();
  std::string gpx = Export("gpx");
  std::string text = Read(gpx);
  EXPECT_NE(text.find("<trk><name>ann</name><trkseg>"), std::string::npos);
  EXPECT_NE(text.find("<name>Tom &amp; &quot;Jerry&quot; &lt;3&gt;, again</name>"),
            std::string::npos);
  if (!fs::exists("/usr/bin/gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  std::string csv = Path("gpsbabel.csv");
  std::string command = "gpsbabel -i gpx -f '" + gpx + "' -o csv -F '" + csv + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The four waypoints, then the tracks of ann and bob, each in time order.
  std::vector<std::string> points = Lines_Of(Read(csv));
  ASSERT_EQ(points.size(), 8u) << Read(csv);
  // Degrees + minutes / 60 of the walk's first two fixes (3546.8240 N 07838.3460 W and
  // 3546.8250 N 07838.3400 W).
  const double expected[][2] = {{35.780400000, -78.639100000}, {35.780416667, -78.639000000}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(points[i]);
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(points[i].c_str(), "%lf, %lf", &lat, &lon), 2);
    EXPECT_NEAR(lat, expected[i % 2][0], 1e-5);
    EXPECT_NEAR(lon, expected[i % 2][1], 1e-5);
  }
}

TEST_F(Morvek_Export, GeojsonPointsAreLongitudeThenLatitude) {
  Give_The_First_Event_Awkward_Text();
  std::string geojson = Export("geojson");
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  Tool_Result r = Python(
      "import json, sys\n"
      "d = json.load(open(sys.argv[1]))\n"
      "assert d[\"type\"] == \"FeatureCollection\"\n"
      "for f in d[\"features\"]:\n"
      "  lon, lat = f[\"geometry\"][\"coordinates\"]\n"
      "  p = f[\"properties\"]\n"
      "  print(\"%.5f %.5f %s %s %s %s %s\" % (lon, lat, p[\"observer\"], p[\"event_type_name\"],\n"
      "        p[\"time\"], p[\"locked\"], json.dumps(p[\"name\"])))\n",
      geojson);
  ASSERT_EQ(r.status, 0) << r.out;
  // Event 1 keeps its time although its name was changed, so the time does not come from the name.
  // The other events still carry the time as their name. Longitude is printed first: 38.3460 / 60
  // gives the .63910 and 46.8250 / 60 the .78042.
  EXPECT_EQ(
      r.out,
      "-78.63910 35.78040 ann Track point 2009-08-01T19:49:11Z True \"Tom & \\\"Jerry\\\" "
      "<3>, again\"\n"
      "-78.63900 35.78042 ann Track point 2009-08-01T19:49:12Z True \"2009-08-01T19:49:12Z\"\n"
      "-78.63910 35.78040 bob Sighting 2009-08-01T19:49:11Z True \"2009-08-01T19:49:11Z\"\n"
      "-78.63900 35.78042 bob Sighting 2009-08-01T19:49:12Z True \"2009-08-01T19:49:12Z\"\n");
}

TEST_F(Morvek_Export, CsvXmlAndSvgReadBack) {
  Give_The_First_Event_Awkward_Text();
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  Tool_Result csv = Python(
      "import csv, sys\n"
      "rows = list(csv.DictReader(open(sys.argv[1], newline=\"\")))\n"
      "print(len(rows), rows[0][\"name\"], repr(rows[0][\"notes\"]), rows[3][\"observer\"], "
      "rows[3][\"event_type_name\"], rows[3][\"lat\"][:7])\n",
      Export("csv"));
  EXPECT_EQ(csv.out, "4 Tom & \"Jerry\" <3>, again 'line one\\nline two' bob Sighting 35.7804\n");

  Tool_Result xml = Python(
      "import sys, xml.etree.ElementTree as T\n"
      "root = T.parse(sys.argv[1]).getroot()\n"
      "print(root.tag, len(root), root[0].find(\"NAME\").text, root[3].find(\"OBSERVER\").text)\n",
      Export("xml", {"--observer", "%"}));
  EXPECT_EQ(xml.out, "GEOCODED_EVENTSET 4 Tom & \"Jerry\" <3>, again bob\n");

  std::string svg = Export("svg");
  Tool_Result parsed = Python(
      "import sys, xml.etree.ElementTree as T\n"
      "ns = \"{http://www.w3.org/2000/svg}\"\n"
      "root = T.parse(sys.argv[1]).getroot()\n"
      "texts = [t.text for t in root.iter(ns + \"text\")]\n"
      "print(len(list(root.iter(ns + \"polyline\"))), \"N\" in texts,\n"
      "      any(t.endswith(\"miles\") for t in texts),\n"
      "      [t.text for t in root.iter(ns + \"text\") if t.get(\"class\") == \"label\"])\n",
      svg);
  // Two tracks; north arrow and scale bar; one label per place, the awkward name quoted.
  EXPECT_EQ(parsed.out,
            "2 True True ['Track point: Tom & \"Jerry\" <3>, again, Sighting', 'Sighting']\n");
  if (fs::exists("/usr/bin/rsvg-convert")) {
    std::string png = Path("events.png");
    ASSERT_EQ(std::system(("rsvg-convert '" + svg + "' -o '" + png + "'").c_str()), 0);
    EXPECT_GT(fs::file_size(png), 1000u);
  }
}

// The texts of every element named `name` (any namespace) of a document libxml2 reads;
// nullopt when the document is not well-formed.
std::optional<std::vector<std::string>> Element_Texts(const std::string& document,
                                                      const char* name) {
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return std::nullopt;
  std::vector<std::string> texts;
  std::vector<xmlNodePtr> pending{xmlDocGetRootElement(doc)};
  while (!pending.empty()) {
    xmlNodePtr node = pending.back();
    pending.pop_back();
    for (xmlNodePtr child = node->last; child != nullptr; child = child->prev)
      if (child->type == XML_ELEMENT_NODE) pending.push_back(child);
    if (xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) != 0) continue;
    xmlChar* text = xmlNodeGetContent(node);
    texts.emplace_back(reinterpret_cast<const char*>(text));
    xmlFree(text);
  }
  xmlFreeDoc(doc);
  return texts;
}

// A row another program wrote may hold what XML cannot carry (U+FFFF, U+FFFE, ESC): GPX
// and SVG still read as XML, with U+FFFD in its place, and a CR comes back as a CR.
TEST_F(Morvek_Export, GpxAndSvgStayWellFormedWhateverTheRowsHold) {
  Execute(db_,
          "UPDATE GEOCODED_EVENTS SET NAME = 'a' || char(65535) || 'b' || char(65534) || "
          "char(27) || 'c' || char(13) || 'd' WHERE GEOCODED_EVENT_ID = 1");
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string name = "a" + fffd + fffd + fffd + "b" + fffd + fffd + fffd + fffd + "c\rd";
  std::optional<std::vector<std::string>> gpx = Element_Texts(Read(Export("gpx")), "name");
  ASSERT_TRUE(gpx) << "the GPX is not well-formed";
  EXPECT_NE(std::find(gpx->begin(), gpx->end(), name), gpx->end());
  std::optional<std::vector<std::string>> svg = Element_Texts(Read(Export("svg")), "text");
  ASSERT_TRUE(svg) << "the SVG is not well-formed";
  // The label of the first place: the track point's name, then the sighting beside it.
  EXPECT_NE(std::find(svg->begin(), svg->end(), "Track point: " + name + ", Sighting"), svg->end());
}

// Cells a spreadsheet would run as a formula start with "'" inside quotes (--csv-raw writes
// them as they are); control bytes other than TAB, CR and LF never reach the file.
TEST_F(Morvek_Export, CsvKeepsFormulasAndControlBytesFromRunning) {
  Execute(db_,
          "UPDATE GEOCODED_EVENTS SET NAME = CASE GEOCODED_EVENT_ID WHEN 1 THEN '=1+1' WHEN 2 THEN "
          "'+1' WHEN 3 THEN '-2' ELSE '@A1' END, NOTES = 'tab' || char(9) || 'esc' || char(27) || "
          "'bel' || char(7)");
  const std::string notes =
      "tab\tesc\xEF\xBF\xBD"
      "bel\xEF\xBF\xBD";
  // The last two cells of each line: the name and the notes (neither holds a comma).
  auto name_and_notes = [&](std::vector<std::string> more) {
    std::vector<std::string> cells;
    for (const std::string& line : Lines_Of(Read(Export("csv", more))))
      cells.push_back(line.substr(line.rfind(',', line.rfind(',') - 1) + 1));
    return cells;
  };
  EXPECT_EQ(name_and_notes({}),
            (std::vector<std::string>{"name,notes", "\"'=1+1\"," + notes, "\"'+1\"," + notes,
                                      "\"'-2\"," + notes, "\"'@A1\"," + notes}));
  EXPECT_EQ(name_and_notes({"--csv-raw"}),
            (std::vector<std::string>{"name,notes", "=1+1," + notes, "+1," + notes, "-2," + notes,
                                      "@A1," + notes}));
}

TEST_F(Morvek_Export, EventsWithoutAUsablePositionStayOffTheMap) {
  Execute(db_, "UPDATE GPS_READINGS SET LATITUDE = 123 WHERE GPS_READING_ID = 4");
  for (const char* format : {"gpx", "geojson", "svg"}) {
    SCOPED_TRACE(format);
    Tool_Result r = Run_Tool({"export", "--db", db_, "--format", format});
    EXPECT_EQ(r.status, 0) << r.err;
    if (std::string(format) != "svg") {
      EXPECT_EQ(r.out.find("lat=\"123"), std::string::npos);
      EXPECT_EQ(r.out.find(",123]"), std::string::npos);
    }
    EXPECT_EQ(r.err, std::string("export: 4 events as ") + format +
                         " on standard output\nexport: 1 event without a usable position is not "
                         "on the map\n");
  }
  Tool_Result csv = Run_Tool({"export", "--db", db_, "--format", "csv"});
  EXPECT_EQ(Lines_Of(csv.out).size(), 5u);  // CSV keeps every event
  EXPECT_EQ(csv.err, "export: 4 events as csv on standard output\n");
}

TEST_F(Morvek_Export, SelectionByObserverTimeAndType) {
  // Gives the ids in the order of the output, each followed by a space. Taking the text before the
  // first comma works because the events here have no line breaks in their fields.
  auto ids = [&](std::vector<std::string> more) {
    std::vector<std::string> args{"export", "--db", db_, "--format", "csv"};
    args.insert(args.end(), more.begin(), more.end());
    Tool_Result r = Run_Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string list;
    for (const std::string& line : Lines_Of(r.out))
      if (line.rfind("id,", 0) != 0) list += line.substr(0, line.find(',')) + " ";
    return list;
  };
  EXPECT_EQ(ids({}), "1 2 3 4 ");
  EXPECT_EQ(ids({"--observer", "bob"}), "3 4 ");
  // "_" stands for exactly one character: "ann" has its n in second place, "bob" does not.
  EXPECT_EQ(ids({"--observer", "_n%"}), "1 2 ");
  EXPECT_EQ(ids({"--type", "3"}), "3 4 ");
  EXPECT_EQ(ids({"--from", "2009-08-01T19:49:12"}), "2 4 ");
  // Both limits include their own second, and a trailing Z is accepted.
  EXPECT_EQ(ids({"--to", "2009-08-01T19:49:11Z"}), "1 3 ");
  EXPECT_EQ(ids({"--from", "2009-08-01", "--to", "2009-08-01", "--observer", "ann"}), "1 2 ");
  // Selecting nothing is a success with an empty list, not an error.
  EXPECT_EQ(ids({"--from", "2009-08-02"}), "");
  EXPECT_EQ(ids({"--observer", "nobody"}), "");
}

// A track per observer, letter case counting, each with its points in time order,
// whatever order the events were stored in.
TEST_F(Morvek_Export, GpxTracksGroupEachObserverInTimeOrder) {
  // ann 19:49:11, Ann 19:49:12, bob 19:49:11, ann 19:49:10 (stored last, earliest).
  Execute(db_, "UPDATE GEOCODED_EVENTS SET OBSERVER_MONIKER = 'Ann' WHERE GEOCODED_EVENT_ID = 2");
  Execute(db_,
          "UPDATE GEOCODED_EVENTS SET OBSERVER_MONIKER = 'ann', NAME = 'earliest' WHERE "
          "GEOCODED_EVENT_ID = 4");
  Execute(db_, "UPDATE GPS_READINGS SET GMT = GMT - 2.0 / 86400 WHERE GPS_READING_ID = 4");
  std::string gpx = Read(Export("gpx"));
  std::optional<std::vector<std::string>> names = Element_Texts(gpx, "name");
  ASSERT_TRUE(names) << "the GPX is not well-formed";
  // The waypoints' names by identifier, then the tracks' (SQLite orders the observers
  // byte by byte).
  EXPECT_EQ(*names,
            (std::vector<std::string>{"2009-08-01T19:49:11Z", "2009-08-01T19:49:12Z",
                                      "2009-08-01T19:49:11Z", "earliest", "Ann", "ann", "bob"}));
  EXPECT_NE(gpx.find("<trk><name>ann</name><trkseg>\n"
                     "<trkpt lat=\"35.78042\" lon=\"-78.639\"><time>2009-08-01T19:49:10Z</time>"
                     "</trkpt>\n<trkpt lat=\"35.7804\" lon=\"-78.6391\"><time>"
                     "2009-08-01T19:49:11Z</time></trkpt>\n</trkseg></trk>\n"),
            std::string::npos)
      << gpx;
}

// NMEA RMC fixes one second apart along a line going north-east.
std::string Drive_Log(int fixes) {
  std::string log;
  for (int i = 0; i < fixes; ++i) {
    const int seconds = 8 * 3600 + i;
    char body[128];
    std::snprintf(
        body, sizeof body, "GPRMC,%02d%02d%02d.00,A,35%07.4f,N,078%07.4f,W,10.0,45.0,010809,,,A",
        seconds / 3600, seconds / 60 % 60, seconds % 60, 10 + i * 0.0004, 40 - i * 0.0004);
    log += With_Checksum(body) + "\r\n";
  }
  return log;
}

// A selection larger than what a format keeps in memory: GPX spools its tracks to a file,
// the SVG map draws a summary whose legend still counts every event and mile.
TEST_F(Morvek_Export, LargeSelectionsComeWhole) {
  std::string db = New_Database("large.db");
  std::string log = Write("drive.log", Drive_Log(12500));
  for (const char* observer : {"ann", "bob"})
    ASSERT_EQ(Run_Tool({"import", log, "--db", db, "--observer", observer}).status, 0);
  const std::string out = Path("large.gpx");
  Tool_Result r = Run_Tool({"export", "--db", db, "--format", "gpx", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<std::vector<std::string>> times = Element_Texts(Read(out), "time");
  ASSERT_TRUE(times) << "the GPX is not well-formed";
  ASSERT_EQ(times->size(), 50000u);  // each event as a waypoint and as a track point
  EXPECT_EQ((*times)[25000], "2009-08-01T08:00:00Z");  // the first track point of ann
  EXPECT_EQ((*times)[49999], "2009-08-01T11:28:19Z");  // the last of bob

  r = Run_Tool({"export", "--db", db, "--format", "svg", "-o", Path("large.svg")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("export: the map draws "), std::string::npos) << r.err;
  std::string svg = Read(Path("large.svg"));
  std::optional<std::vector<std::string>> texts = Element_Texts(svg, "text");
  ASSERT_TRUE(texts) << "the SVG is not well-formed";
  Tool_Result stats = Run_Tool({"stats", "--db", db});
  ASSERT_EQ(stats.status, 0) << stats.err;
  // The distance of the stats table ("ann        12500  7.69 mi"): the legend's miles.
  std::string miles;
  for (const std::string& line : Lines_Of(stats.out))
    if (line.rfind("ann ", 0) == 0 && line.size() > 3)
      miles =
          line.substr(0, line.size() - 3).substr(line.substr(0, line.size() - 3).rfind(' ') + 1);
  ASSERT_FALSE(miles.empty()) << stats.out;
  for (const char* observer : {"ann", "bob"})
    EXPECT_NE(std::find(texts->begin(), texts->end(),
                        std::string(observer) + " (12500 events, " + miles + " miles)"),
              texts->end())
        << svg.substr(svg.find("legend-observer"), 400);
  std::size_t dots = 0;
  for (std::size_t p = svg.find("class=\"dot\""); p != std::string::npos;
       p = svg.find("class=\"dot\"", p + 1))
    ++dots;
  EXPECT_GT(dots, 100u);
  EXPECT_LT(dots, 20000u);
}

TEST_F(Morvek_Export, AFileAppearsWholeOrNotAtAll) {
  std::string out = Write("events.gpx", "the old export");
  // A failure before anything is written leaves the old file as it was.
  Expect_Refused(Run_Tool({"export", "--db", Path("missing.db"), "--format", "gpx", "-o", out}), 1,
                 "cannot open database");
  EXPECT_EQ(Read(out), "the old export");
  Expect_Refused(Run_Tool({"export", "--db", db_, "--format", "gpx", "-o", Path("no/dir/x.gpx")}),
                 1, "cannot write " + Path("no/dir/x.gpx") + ": No such file or directory");
  // A success replaces it, and no temporary file stays behind.
  ASSERT_EQ(Run_Tool({"export", "--db", db_, "--format", "gpx", "-o", out}).status, 0);
  EXPECT_EQ(Read(out).rfind("<?xml", 0), 0u);
  std::size_t files = 0;
  // Directories are not counted. A temporary file left by the export, or by the failed attempts
  // before it, would make the number 4.
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 3u);  // the database, the log and the export
}

}  // namespace
}  // namespace morvek::test
