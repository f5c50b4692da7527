// morvek export: the selected events of a database as XML, GPX, GeoJSON, CSV or SVG.

#include <cstdio>
#include <string>

#include "commands.hpp"
#include "counted_text.hpp"
#include "database_file.hpp"
#include "event_selection.hpp"
#include "export_formats.hpp"
#include "output_file.hpp"

namespace morvek::tool {

// Streams the document: the root's start tag, then each event's own XML as it is read, so the text
// of one event at a time is held here.
void Write_Xml(Event_Source& events, Output_File& out) {
  out.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GEOCODED_EVENTSET>");
  events.Each_Event([&](const Geocoded_Event& event) { out.Write(event.XML()); });
  out.Write("</GEOCODED_EVENTSET>\n");
}

bool Export_Events(Event_Source& events, const std::string& format, const std::string& path,
                   Csv_Options csv, const std::string& never, Map_Summary* map) {
  // If a writer below throws, Commit is never reached, and a file at `path` does not appear
  // half-written.
  Output_File out(path, never);
  if (format == "xml") {
    Write_Xml(events, out);
  } else if (format == "gpx") {
    Write_Gpx(events, out);
  } else if (format == "geojson") {
    Write_Geojson(events, out);
  } else if (format == "csv") {
    Write_Csv(events, out, csv);
  } else {
    // Any format not named above is drawn as a map, so the caller has to check the name first, as
    // Run does with Choice. The events are read to the end before the first byte of the picture
    // goes out, because its layout depends on where all the points lie.
    Map_Summary summary = Summarize_For_Map(events);
    Write_Svg(summary, out);
    // Handed over only after Write_Svg has drawn from it, since the move empties it.
    if (map != nullptr) *map = std::move(summary);
  }
  out.Commit();
  return out.To_Standard_Output();
}

namespace {

// Checks the command line before it touches the database, so a usage error leaves both the
// database and the output alone. The status is 0 when no event was skipped and 1 otherwise; in
// both cases the document has been completed with the events that could be written.
int Run(const Arguments& args) {
  // A copy, because Filter_Options returns a shared list that must not gain this command's own
  // options.
  std::vector<Accepted_Option> options = Filter_Options();
  options.insert(
      options.end(),
      {{"--db", Takes_Value}, {"--format", Takes_Value}, {"-o", Takes_Value}, {"--csv-raw", Flag}});
  Command_Line line(args, options, 0, 0);
  std::string database = line.Required("--db", "FILE");
  // Tested apart from Choice, which is given an empty default, so that a missing option gets its
  // own message.
  if (!line.Has("--format")) throw Usage_Error("--format xml|gpx|geojson|csv|svg is required");
  std::string format = line.Choice("--format", "", {"xml", "gpx", "geojson", "csv", "svg"});
  Event_Filter filter = Parse_Event_Filter(line);
  std::string path = line.Value_Or("-o", "-");
  if (path.empty()) throw Usage_Error("-o must not be empty (- is standard output)");
  Csv_Options csv;
  // The guard is on unless the flag is given.
  csv.formula_guard = !line.Has("--csv-raw");

  // Must come before the next two steps: the type check looks in this database's EVENT_TYPES, and
  // Database_Events works on the thread's database.
  Use_Database(database);
  Require_Filter_Type(filter);
  Database_Events events(filter);
  // Filled by the svg branch alone. For the other formats it stays as constructed, so the message
  // about a thinned map concerns svg only.
  Map_Summary map;
  // The database being read is never the output, under any of its names.
  const bool to_stdout = Export_Events(events, format, path, csv,
                                       Is_Connection_String(database) ? "" : database, &map);
  // The counts of the latest complete pass, not a sum over passes, so a format that reads the
  // events twice does not report them double.
  const Pass_Counts& counts = events.Last_Pass();
  std::fprintf(stderr, "export: %s as %s %s\n", Counted(counts.events, "event", "events").c_str(),
               format.c_str(), to_stdout ? "on standard output" : ("in " + path).c_str());
  // XML and CSV carry events without a position too, so nothing is missing from them.
  if (counts.unplaced > 0 && format != "xml" && format != "csv")
    std::fprintf(stderr, "export: %s without a usable position %s not on the map\n",
                 Counted(counts.unplaced, "event", "events").c_str(),
                 counts.unplaced == 1 ? "is" : "are");
  // Holds for an empty selection as well, where both counts are 0.
  if (format == "svg" && counts.unplaced == counts.events)
    std::fprintf(stderr, "export: no event of the selection has a position: the map is empty\n");
  if (map.thinned)
    std::fprintf(stderr,
                 "export: the map draws %zu of the %zu events with a position, those that show "
                 "at its scale; its legend counts them all\n",
                 map.rows.size(), map.positioned);
  Report_Skipped("export", events.Skipped());
  // Skipped events turn the status to 1 even though the output is already in place.
  return events.Skipped().empty() ? 0 : 1;
}

}  // namespace

// The help text repeats facts the code holds elsewhere, such as the format names in Run and the
// range of --type, so a change there has to be made here too.
const Command Export_Command{
    "export", "the events of a database as XML, GPX, GeoJSON, CSV or an SVG map",
    "usage: morvek export --db FILE --format xml|gpx|geojson|csv|svg [-o OUT]\n"
    "                     [--observer PATTERN | --observer-exact NAME] [--from DATE]\n"
    "                     [--to DATE] [--type N] [--csv-raw]\n"
    "\n"
    "Writes the selected events of the database FILE to OUT (default, or -: standard\n"
    "output). A file OUT is written to a temporary file beside it and renamed into place,\n"
    "so it is never left half-written (a symbolic link to it stays a link); a FIFO or a\n"
    "device such as /dev/null is written directly. OUT is never the database FILE.\n"
    "A summary goes to standard error. A row that does not convert (a value another\n"
    "program wrote that the library cannot hold) is named and left out of every format,\n"
    "and the exit status is then 1.\n"
    "\n"
    "  --format xml      an XML document: the library's GEOCODED_EVENTSET element\n"
    "  --format gpx      GPX 1.1: each event a waypoint (time, name, observer as src,\n"
    "                    notes as desc, event type as type); each observer's events in\n"
    "                    time order as a track\n"
    "  --format geojson  a FeatureCollection of Points [lon, lat] with the event's values\n"
    "  --format csv      one line per event, with a header line; a text cell that a\n"
    "                    spreadsheet would run as a formula (=, +, -, @, TAB or CR\n"
    "                    first) is written quoted with a ' before it\n"
    "  --format svg      a map of the tracks: north up, a scale bar in miles, each\n"
    "                    observer's track in a colour of its own from start to end, the\n"
    "                    events marked by type and labelled once per place; groups of\n"
    "                    tracks far apart get insets of their own\n"
    "  --observer P      events whose observer matches P (SQL LIKE: % and _ are\n"
    "                    wildcards, \\%, \\_ and \\\\ the characters themselves; default %,\n"
    "                    everyone)\n"
    "  --observer-exact NAME  events of the observer NAME exactly (letter case and\n"
    "                    any %, _ or \\ as written)\n"
    "  --from, --to      UTC time window, both ends included: 2009-08-01 or\n"
    "                    2009-08-01T19:49:11 (a --to without a time includes its day)\n"
    "  --type N          events of event type N only (-32768 to 32767; a type the\n"
    "                    database does not hold fails with exit status 1)\n"
    "  --csv-raw         CSV text cells as they are, without the ' before a formula\n",
    Run};

}  // namespace morvek::tool
