// morvek view: a map page of a database's events or of an NMEA log, as one HTML file that
// opens from disk with no network.

#include <cstdio>
#include <string>

#include "commands.hpp"
#include "database_file.hpp"
#include "event_selection.hpp"
#include "nmea_fixes.hpp"
#include "output_file.hpp"
#include "page_html.hpp"
#include "page_sources.hpp"

namespace morvek::tool {
namespace {

// Builds the whole page in memory from one of two sources, then writes it. Wrong combinations of
// options are refused before any source is read.
int Run(const Arguments& args) {
  std::vector<Accepted_Option> options = Filter_Options();
  const std::vector<Accepted_Option>& page_options = Page_Options();
  options.insert(options.end(), page_options.begin(), page_options.end());
  options.insert(options.end(),
                 {{"--db", Takes_Value}, {"-o", Takes_Value}, {"--rules", Takes_Value}});
  Command_Line line(args, options, 0, 1);
  std::string path = line.Value_Or("-o", "-");
  bool from_log = !line.Positionals().empty();
  // True in both wrong cases: a log together with --db, and neither of them. from_log then tells
  // which message fits.
  if (from_log == line.Has("--db"))
    throw Usage_Error(from_log ? "give either a LOG or --db FILE, not both"
                               : "a LOG or --db FILE is required");
  Page_Data page;
  std::vector<Skipped_Row> skipped;
  std::string never;  // the database being read is never the output
  if (from_log) {
    // The one option list serves both sources, so options that fit only a database must be refused
    // here, or they would be accepted and have no effect.
    for (const char* option : {"--observer", "--from", "--to", "--type"})
      if (line.Has(option)) throw Usage_Error(std::string(option) + " selects events of --db only");
    page = Page_From_Log(line.Positionals()[0], Parse_Rules(line, 1));
  } else {
    if (line.Has("--rules")) throw Usage_Error("--rules is for a LOG only");
    // Parsed before the database is opened, so a malformed filter is reported first.
    Event_Filter filter = Parse_Event_Filter(line);
    std::string database = *line.Value("--db");
    // Has to come before the next steps: neither Require_Filter_Type nor Database_Events is told
    // which database to use.
    Use_Database(database);
    Require_Filter_Type(filter);
    Database_Events events(filter);
    page = Page_From_Source(events, "Morvek: " + Database_Name(database));
    // Taken after the page is built, once the events have been read, and kept outside this block
    // because `events` ends with it.
    skipped = events.Skipped();
    // A connection string is not a file path, so there is no path to compare the output with and
    // `never` stays empty.
    never = Is_Connection_String(database) ? "" : database;
  }
  Add_Page_Options(page, line);
  // Created only once the page is complete, so a source that cannot be read fails before any
  // output is begun.
  Output_File out(path, never);
  Write_Page_Html(page, [&](std::string_view text) { out.Write(text); });
  // Must stay last: if writing the page throws, Commit is not reached and the output does not
  // count as finished.
  out.Commit();
  std::size_t fixes = page.time.size();
  // All reports go to standard error, because the page itself may be on standard output.
  std::fprintf(stderr, "view: %zu fixes of %zu tracks, %zu markers%s%s\n", fixes,
               page.tracks.size(), page.markers.size(), path == "-" ? "" : " in ",
               path == "-" ? "" : path.c_str());
  if (fixes == 0)
    std::fprintf(stderr, "view: nothing of the selection has a position: the map is empty\n");
  Report_Skipped("view", skipped);
  // Skipped rows give exit status 1 although the page has been written, so a script can tell that
  // it is incomplete. An empty map alone still gives 0.
  return skipped.empty() ? 0 : 1;
}

}  // namespace

const Command View_Command{
    "view", "a map page of a database or a log: one HTML file that needs no network",
    "usage: morvek view --db FILE [--observer PATTERN] [--from DATE] [--to DATE] [--type N]\n"
    "                   [--regions FILE.geojson] [--tiles FILE] [-o PAGE.html]\n"
    "       morvek view LOG [--rules 0|1] [--regions FILE.geojson] [--tiles FILE] [-o PAGE.html]\n"
    "\n"
    "Writes a map page to PAGE.html (default: standard output): one file holding its data\n"
    "and its code, that a browser opens from disk with no network at all. It shows each\n"
    "observer's track (its own colour, start and end marked), the events that are not\n"
    "track points as markers labelled by type, a colour toggle (observer, speed, altitude)\n"
    "with its scale, a timeline of speed and altitude linked to the map, and a replay.\n"
    "\n"
    "  --db FILE          the events of a database, selected as `morvek export` does\n"
    "  LOG                the locked RMC fixes of an NMEA log, as one track\n"
    "  --rules 0|1        the sentence rule set for a LOG (default 1, any receiver)\n"
    "  --regions FILE     outlines to draw: the Polygons, MultiPolygons and LineStrings of\n"
    "                     a GeoJSON file\n"
    "  --tiles FILE       a base map from a local raster tile archive (MBTiles or PMTiles):\n"
    "                     the tiles around the data at a few zoom levels go into the page\n"
    "  -o PAGE.html       written whole or not at all\n",
    Run};

}  // namespace morvek::tool
