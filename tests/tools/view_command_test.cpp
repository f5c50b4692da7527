// morvek view and serve on the command line: what the page file holds (its policy, its
// data, text from the database that cannot end the page's elements), --regions and
// --tiles (MBTiles and PMTiles archives written by Python's own sqlite3 and struct), and
// the mistakes each command refuses before it starts. The page in a browser is tested
// in tests/web.

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

// The same log is imported twice, for ann and then for bob with type 2, so the database holds two
// observers and two event types with two events each.
class Morvek_View : public Tool_Test {
 protected:
  void SetUp() override {
    // The base SetUp creates the folder that the database and the log are written into, so it has
    // to come first.
    Tool_Test::SetUp();
    db_ = New_Database();
    log_ = Write("walk.log", Walk_Log());
    ASSERT_EQ(Run_Tool({"import", log_, "--db", db_, "--observer", "ann", "--rules", "0"}).status,
              0);
    ASSERT_EQ(
        Run_Tool({"import", log_, "--db", db_, "--observer", "bob", "--type", "2", "--rules", "0"})
            .status,
        0);
  }

  // Writes the page and returns what Python reads in it: `program` gets `meta` (the page's
  // data element, parsed) and `html` (the whole text).
  std::string Page_Facts(std::vector<std::string> args, const std::string& program) {
    // The arguments are taken by value so that the command name can go in front and the output
    // file at the end; callers pass only the options between them. Each call overwrites the same
    // page.
    std::string page = Path("page.html");
    args.insert(args.begin(), "view");
    args.insert(args.end(), {"-o", page});
    Tool_Result r = Run_Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The program reaches Python inside single quotes on a shell command line, so it must not
    // contain a single quote itself. That is why the pattern uses a dot where the page has a quote
    // mark, and why callers write \x27. The match stops at the first closing script tag, so
    // database text that wrote such a tag unescaped would cut the JSON short and make the parse
    // fail.
    Tool_Result facts = Python(
        "import base64, json, re, sys\n"
        "html = open(sys.argv[1], encoding=\"utf-8\").read()\n"
        "meta = json.loads(re.search(r\"id=.morvek-meta.>(.*?)</script>\", html, "
        "re.S).group(1))\n" +
            program,
        page);
    // Python's error text is merged into its output, so a failed parse shows its traceback here.
    EXPECT_EQ(facts.status, 0) << facts.out;
    return facts.out;
  }

  std::string db_, log_;
};

TEST_F(Morvek_View, ThePageHoldsItsDataCodeAndAPolicyThatForbidsTheNetwork) {
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  // The new name would close the data element and open a script of its own if it were copied into
  // the page as it stands. It is changed in the database directly, after the import.
  Execute(db_,
          "UPDATE GEOCODED_EVENTS SET OBSERVER_MONIKER = '</script><script>alert(1)</script>' "
          "WHERE OBSERVER_MONIKER = 'bob'");
  EXPECT_EQ(
      Page_Facts(
          {"--db", db_},
          "policy = re.search(r\"Content-Security-Policy. content=.([^\\\"]*)\", html).group(1)\n"
          "print(\"default-src \\x27none\\x27\" in policy, \"connect-src \\x27none\\x27\" in "
          "policy,\n"
          "      \"unsafe-inline\" not in policy.split(\"script-src\")[1].split(\";\")[0])\n"
          "print(html.count(\"<script\"), \"http://\" in html.replace(\"http://www.w3.org\", "
          "\"\"))\n"
          "print([(o[\"name\"], o[\"count\"]) for o in meta[\"observers\"]])\n"
          "print([(t[\"name\"], t[\"track_point\"]) for t in meta[\"types\"]], "
          "len(meta[\"markers\"][\"names\"]))\n"),
      "True True True\n"
      "3 False\n"
      "[('ann', 2), ('</script><script>alert(1)</script>', 2)]\n"
      "[('Track point', True), ('Waypoint', False)] 2\n");
}

// First a file that mixes geometries, then files that must be refused, each with its own reason.
TEST_F(Morvek_View, RegionsFromGeojsonAndTheirMistakes) {
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  // The polygon has a name with markup in it, the line has no name, and the point is neither an
  // outline nor a line, so it should not appear among the regions.
  std::string regions = Write("regions.geojson",
                              R"({"type":"FeatureCollection","features":[
          {"type":"Feature","properties":{"name":"Capitol <grounds>"},"geometry":{"type":"Polygon",
           "coordinates":[[[-78.64,35.78],[-78.63,35.78],[-78.63,35.79],[-78.64,35.78]]]}},
          {"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[-78.6,35.7],[-78.5,35.8]]}},
          {"type":"Feature","properties":{"name":"a spot"},"geometry":{"type":"Point","coordinates":[0,0]}}]})");
  // A ring is a flat list of numbers, two for each position: the polygon's four positions, the
  // repeated first one included, give 8, and the line's two give 4. A missing name becomes an
  // empty string.
  EXPECT_EQ(Page_Facts({"--db", db_, "--regions", regions},
                       "print([(r[\"name\"], r[\"closed\"], len(r[\"rings\"][0])) for r in "
                       "meta[\"regions\"]])\n"),
            "[('Capitol <grounds>', True, 8), ('', False, 4)]\n");
  // The first text is 18 bytes long and stops after a comma, so the error is at byte 19, just past
  // its end. The second has a ring of only two positions, the third a latitude of 95, beyond the
  // pole at 90. The long number has an exponent no double can hold, and the last text opens more
  // brackets than the 64 levels allowed.
  const std::pair<const char*, const char*> refused[] = {
      {"{\"type\":\"Polygon\",", "is not GeoJSON regions: not JSON at byte 19"},
      {"{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[1,1]]]}",
       "is not GeoJSON regions: a Polygon's coordinates are not lists of [longitude, latitude]"},
      {"{\"type\":\"LineString\",\"coordinates\":[[0,0],[1,95]]}",
       "is not GeoJSON regions: a position is off the globe"},
      {"{\"type\":\"Circle\"}", "is not GeoJSON regions: unknown GeoJSON type \"Circle\""},
      {"[1111111111111111111111111111E12222222222212]",
       "is not GeoJSON regions: a number is out of range"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]"
       "]]]]]"
       "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
       "is not GeoJSON regions: nested deeper than 64 levels"}};
  for (const auto& [text, says] : refused) {
    SCOPED_TRACE(text);
    std::string bad = Write("bad.geojson", text);
    // The message starts with the path of the regions file, so the user can tell which input was
    // at fault. Status 1 marks a bad file, unlike the 2 given for a bad command line.
    Expect_Refused(Run_Tool({"view", "--db", db_, "--regions", bad, "-o", Path("bad.html")}), 1,
                   bad + " " + says);
    // No case in this loop may create the page, so a file left by any of them shows up here, in
    // the case that wrote it.
    EXPECT_FALSE(fs::exists(Path("bad.html")));
  }
}

// Two raster tiles at zoom 10 over the walk, and one far away, in each archive kind.
constexpr const char* Write_Archives = R"py(
import sqlite3, struct, sys
folder = sys.argv[1]
tiles = {(10, 288, 402): b"\x89PNG one", (10, 289, 402): b"\x89PNG two", (10, 5, 5): b"\x89PNG far"}
db = sqlite3.connect(folder + "/tiles.mbtiles")
db.execute("CREATE TABLE metadata (name TEXT, value TEXT)")
db.execute("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)")
db.execute("INSERT INTO metadata VALUES (\"format\", \"png\")")
for (z, x, y), data in tiles.items():
    db.execute("INSERT INTO tiles VALUES (?, ?, ?, ?)", (z, x, (1 << z) - 1 - y, data))
db.commit()
vector = sqlite3.connect(folder + "/vector.mbtiles")
vector.execute("CREATE TABLE metadata (name TEXT, value TEXT)")
vector.execute("INSERT INTO metadata VALUES (\"format\", \"pbf\")")
vector.commit()
def hilbert(z, x, y):
    d, s = 0, (1 << z) >> 1
    while s > 0:
        rx, ry = int(x & s > 0), int(y & s > 0)
        d += s * s * ((3 * rx) ^ ry)
        if ry == 0:
            if rx == 1:
                x, y = s - 1 - x, s - 1 - y
            x, y = y, x
        s >>= 1
    return ((1 << (2 * z)) - 1) // 3 + d
def varint(v):
    out = b""
    while True:
        b, v = v & 0x7F, v >> 7
        if v == 0:
            return out + bytes([b])
        out += bytes([b | 0x80])
entries = sorted((hilbert(*k), data) for k, data in tiles.items())
blob, offsets = b"", []
for _, data in entries:
    offsets.append(len(blob))
    blob += data
d = varint(len(entries))
last = 0
for tid, _ in entries:
    d += varint(tid - last)
    last = tid
d += b"".join(varint(1) for _ in entries) + b"".join(varint(len(e[1])) for e in entries)
d += b"".join(varint(o + 1) for o in offsets)
header = b"PMTiles" + bytes([3]) + struct.pack("<11Q", 127, len(d), 0, 0, 0, 0, 127 + len(d), len(blob),
    3, 3, 3) + bytes([1, 1, 1, 2, 10, 10]) + struct.pack("<4i", -1800000000, -850000000, 1800000000,
    850000000) + bytes([10]) + struct.pack("<2i", 0, 0)
open(folder + "/tiles.pmtiles", "wb").write(header + d + blob)
)py";

// Both archives are built from the same three tiles, so one expected text serves both. MBTiles
// counts rows from the south: row 402 at zoom 10 is stored as 1023 - 402 = 621, and the page must
// turn it back. PMTiles finds a tile by its number along a Hilbert curve instead.
TEST_F(Morvek_View, TilesAroundTheDataFromMbtilesAndPmtiles) {
  if (!Have_Python()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  // The script is given the folder rather than a file, and prints nothing when it succeeds; any
  // output is an error message.
  ASSERT_EQ(Python(Write_Archives, dir_.string()).out, "");
  for (const char* archive : {"tiles.mbtiles", "tiles.pmtiles"}) {
    SCOPED_TRACE(archive);
    // The walk lies near 78.64 degrees west, which is column (180 - 78.64) / 360 * 1024 = 288.3.
    // Column 289 beside it is kept as well, while tile 10/5/5 is too far away and left out.
    // Cutting five bytes removes the marker in front of each tile's word, leaving "one" and "two".
    EXPECT_EQ(Page_Facts({"--db", db_, "--tiles", Path(archive)},
                         "t = meta[\"tiles\"]\n"
                         "print(t[\"mime\"], t[\"min_zoom\"], t[\"max_zoom\"],\n"
                         "      sorted((k, base64.b64decode(v)[5:].decode()) for k, v in "
                         "t[\"tiles\"].items()))\n"),
              "image/png 10 10 [('10/288/402', 'one'), ('10/289/402', 'two')]\n");
  }
  // This archive has a metadata table but no tiles table, so the refusal has to come from its
  // declared format, pbf.
  Expect_Refused(Run_Tool({"view", "--db", db_, "--tiles", Path("vector.mbtiles")}), 1,
                 Path("vector.mbtiles") + " holds vector tiles; the page shows raster tiles");
  // A plain text log stands for a file of neither kind.
  Expect_Refused(Run_Tool({"view", "--db", db_, "--tiles", log_}), 1,
                 log_ + " is neither a PMTiles nor an MBTiles archive");
}

// The table holds mistakes in the arguments themselves, which give status 2. The two runs after it
// have well-formed arguments that name files that do not exist, which gives status 1.
TEST_F(Morvek_View, MistakesAreRefusedBeforeAnythingRuns) {
  const std::pair<std::vector<std::string>, const char*> mistakes[] = {
      {{"view"}, "a LOG or --db FILE is required"},
      {{"view", "walk.log", "--db", "x.db"}, "give either a LOG or --db FILE, not both"},
      {{"view", "walk.log", "--observer", "ann"}, "--observer selects events of --db only"},
      {{"view", "--db", "x.db", "--rules", "0"}, "--rules is for a LOG only"},
      {{"serve"}, "--db FILE is required"},
      {{"serve", "--db", "x.db", "--listen", "8080"}, "bad --listen value \"8080\": not HOST:PORT"},
      {{"serve", "--db", "x.db", "--listen", "::1:80"},
       "an IPv6 address goes in brackets: [::1]:PORT"},
      {{"serve", "--db", "x.db", "--listen", "127.0.0.1:70000"},
       "the port is not a whole number from 0 to 65535"}};
  for (const auto& [args, says] : mistakes) {
    // The last argument labels the failing case.
    SCOPED_TRACE(args.back());
    Expect_Refused(Run_Tool(args), 2, says);
  }
  Expect_Refused(Run_Tool({"view", Path("nothing.log")}), 1, "cannot read " + Path("nothing.log"));
  // Unlike the bare serve in the table, this run names a database, so it gets as far as trying to
  // open it.
  Expect_Refused(Run_Tool({"serve", "--db", Path("missing.db")}), 1, "cannot open database");
}

}  // namespace
}  // namespace morvek::test
