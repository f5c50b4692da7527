// morvek fences: geofence regions into a database, and the enter, exit and dwell events
// of tracks against them.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "database_file.hpp"
#include "event_selection.hpp"
#include "fence_check.hpp"
#include "fence_regions.hpp"
#include "line_reader.hpp"
#include "log_fixes.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "output_file.hpp"

namespace morvek::tool {
namespace {

// Reads and parses the whole file before touching the database, so a bad file fails with the
// database unchanged. The regions are then saved inside one batch: a failed save or commit leaves
// the scope by exception, and the messages promise that no region stays behind.
int Import(const Arguments& args) {
  Command_Line line(args, {{"--db", Takes_Value}}, 1, 1);
  const std::string database = line.Required("--db", "FILE");
  const std::string path = line.Positionals()[0];
  const auto regions = Read_Region_File(path);
  Use_Database(database);
  Require_Region_Table(database);
  {
    Batch_Scope batch;
    for (std::size_t i = 0; i < regions.size(); ++i) {
      try {
        regions[i]->Save();
      } catch (const Error& e) {
        throw Failure("cannot save region " + std::to_string(i + 1) + " of " +
                      std::to_string(regions.size()) + ": " + e.Description() +
                      "; nothing was imported");
      }
    }
    try {
      batch.Commit();
    } catch (const Error& e) {
      throw Failure("cannot commit the import: " + e.Description() + "; nothing was imported");
    }
  }
  std::fprintf(stderr, "fences: %zu regions from %s saved in %s\n", regions.size(),
               path == "-" ? "standard input" : path.c_str(), Database_Name(database).c_str());
  return 0;
}

// The base name of a log without its extension: the observer of its fixes by default.
std::string Observer_For(const std::string& path) {
  if (path == "-") return "stdin";
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // Cuts at the last dot only: logs/ann.day1.nmea gives ann.day1. A dot in first place starts no
  // extension, so .track stays .track instead of becoming empty.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::vector<Observer_Fix> Log_Fixes(const std::string& path, const std::string& observer, int rules,
                                    Decode_Tally& tally) {
  Line_Reader input(path);
  Fix_Reader reader(rules);
  std::vector<Observer_Fix> fixes;
  tally = Read_Log(input, reader, [&](std::vector<Fix>& read) {
    for (Fix& fix : read) fixes.push_back({observer, std::move(fix)});
  });
  return fixes;
}

std::vector<Observer_Fix> Database_Fixes(const Event_Filter& filter) {
  std::vector<Observer_Fix> fixes;
  // The rfind below starts at position 0 and can match only there, so it is a prefix test:
  // "Geofence exit" is skipped, "Old Geofence exit" would be kept. The prefix has to agree with
  // the type names that Fence_Event_Type inserts.
  for (const Event_Row& row : Select_Events(filter).rows) {
    // Geofence events saved by import --fences lie on the track already.
    if (!Has_Position(row) || row.type_name.rfind("Geofence ", 0) == 0) continue;
    // The row's values do not reach extras, so Geofence_Fix_Of passes on whatever accuracy values
    // a new Fix starts with.
    Fix fix;
    fix.gmt = row.gmt;
    fix.latitude = row.latitude;
    fix.longitude = row.longitude;
    fix.speed = row.speed;
    fix.direction = row.direction;
    fix.locked = row.locked;
    fixes.push_back({row.observer, fix});
  }
  // Each observer's track in time order; events of one time keep their identifier order.
  std::stable_sort(fixes.begin(), fixes.end(), [](const Observer_Fix& a, const Observer_Fix& b) {
    // Bob at 10:00, ann at 10:05 and ann at 10:00 become ann 10:00, ann 10:05, bob 10:00.
    // Crossings are worked out between successive fixes of an observer, so time must not run
    // backwards within a group.
    return a.observer != b.observer ? a.observer < b.observer : a.fix.gmt < b.fix.gmt;
  });
  return fixes;
}

// Works in three stages: settle the options, fill one monitor with regions, then pass the fixes of
// a log or of the database through it. A positional argument selects the log even when --db is
// given; --db then supplies the regions unless --regions does.
int Check(const Arguments& args) {
  std::vector<Accepted_Option> options{{"--db", Takes_Value},
                                       {"--regions", Takes_Value},
                                       {"--rules", Takes_Value},
                                       {"--hysteresis", Takes_Value},
                                       {"--dwell", Takes_Value}};
  for (const Accepted_Option& o : Filter_Options()) options.push_back(o);
  Command_Line line(args, options, 0, 1);
  const std::optional<std::string> database = line.Value("--db");
  const std::optional<std::string> region_file = line.Value("--regions");
  const bool from_log = !line.Positionals().empty();
  if (!from_log && !database) throw Usage_Error("give a LOG or --db FILE");
  if (!region_file && !database) throw Usage_Error("give --regions FILE or --db FILE");
  const int rules = Parse_Rules(line, 2);
  const Event_Filter filter = Parse_Event_Filter(line);

  auto monitor = Geofence_Monitor::Create();
  Apply_Monitor_Options(line, *monitor);
  std::vector<std::shared_ptr<Geofence_Region>> regions;
  if (region_file) regions = Read_Region_File(*region_file);
  if (database) {
    Use_Database(*database);
    // A region file takes precedence over the table. Use_Database is called in both cases, as
    // Database_Fixes may still read from the thread's database.
    if (!region_file) {
      Require_Region_Table(*database);
      // The monitor loads the table itself here, so regions stays empty and the loop below adds
      // nothing.
      Object_Ref(monitor).Call("Load_Regions");
    }
  }
  for (const auto& region : regions) monitor->Add_Region(region);

  Decode_Tally tally;
  std::vector<Observer_Fix> fixes;
  std::string source;
  if (from_log) {
    const std::string path = line.Positionals()[0];
    // For a log --observer is the name given to its fixes; for a database the same option selects
    // observers through the filter.
    const std::string observer = line.Value_Or("--observer", Observer_For(path));
    fixes = Log_Fixes(path, observer, rules, tally);
    source = path == "-" ? "standard input" : path;
  } else {
    fixes = Database_Fixes(filter);
    source = Database_Name(*database);
  }
  Output_File output("-");
  std::string text;
  const std::vector<Geofence_Event> events = Fence_Events(*monitor, fixes);
  for (const Geofence_Event& e : events) {
    text.clear();
    Append_Event_Json(text, e);
    output.Write(text);
  }
  output.Commit();
  // Goes to stderr so that the JSON lines stay alone on standard output. The fix count is taken
  // before Fence_Events filters, so unlocked fixes are included.
  std::fprintf(stderr, "fences: %zu fixes from %s against %d region%s: %zu events\n", fixes.size(),
               source.c_str(), monitor->Region_Count(), monitor->Region_Count() == 1 ? "" : "s",
               events.size());
  return 0;
}

int Run(const Arguments& args) {
  if (args.empty()) throw Usage_Error("give import or check");
  const Arguments rest(args.begin() + 1, args.end());
  if (args[0] == "import") return Import(rest);
  if (args[0] == "check") return Check(rest);
  throw Usage_Error("unknown fences command \"" + args[0] + "\"");
}

}  // namespace

// The usage text restates behaviour that lives elsewhere, such as the all-or-nothing import and
// the time order of stored events, so a change to Import, Check or Database_Fixes may need a
// matching edit here.
const Command Fences_Command{
    "fences", "geofence regions: import them, check tracks against them",
    "usage: morvek fences import FILE.geojson --db FILE\n"
    "       morvek fences check LOG [--regions FILE.geojson] [--db FILE] [--observer NAME]\n"
    "                           [--rules 0|1|2] [--hysteresis METRES] [--dwell SECONDS]\n"
    "       morvek fences check --db FILE [--regions FILE.geojson] [--observer PATTERN]\n"
    "                           [--from DATE] [--to DATE] [--type N] [--hysteresis METRES]\n"
    "                           [--dwell SECONDS]\n"
    "\n"
    "import saves every region of a GeoJSON file (Polygon and MultiPolygon features, and\n"
    "Point features with a \"radius\" property in metres) in the database's table\n"
    "GEOFENCE_REGIONS, all or nothing. Each region is named by its feature's \"name\".\n"
    "\n"
    "check runs the fixes of an NMEA log (\"-\": standard input), or the events stored in\n"
    "the database (each observer's in time order), through a geofence monitor with the\n"
    "regions of --regions, else of the database, and prints one JSON line per event:\n"
    "  "
    "{\"time\":\"2024-05-18T14:03:12.345Z\",\"observer\":\"ann\",\"region\":\"Yard\",\"event\":"
    "\"enter\"}\n"
    "Edges are geodesics on WGS84; a pair of fixes that crosses a region gives the times\n"
    "at which the track between them crossed its boundary. A log's fixes belong to the\n"
    "observer NAME (default: the log's name without its extension).\n"
    "\n"
    "  --hysteresis M  a fix decides in or out only M metres or more from the boundary\n"
    "  --dwell S       also a dwell event S seconds after entering, once per stay\n",
    Run};

}  // namespace morvek::tool
