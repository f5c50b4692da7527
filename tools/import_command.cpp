// morvek import: the locked fixes of an NMEA log as geocoded events in a database.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "counted_text.hpp"
#include "database_file.hpp"
#include "duplicate_fixes.hpp"
#include "fence_check.hpp"
#include "fence_regions.hpp"
#include "fix_events.hpp"
#include "import_batch.hpp"
#include "line_reader.hpp"
#include "morvek/text.hpp"
#include "nmea_fixes.hpp"
#include "status_line.hpp"

namespace morvek::tool {
namespace {

// Every K-th locked fix of the log. The whole log is read before the database is touched,
// so a log that cannot be read or holds nothing to import changes nothing.
std::vector<Fix> Read_Fixes(Line_Reader& input, int rules, std::int64_t every, Decode_Tally& tally,
                            std::vector<Fix>* all_locked) {
  std::vector<Fix> fixes, read;
  Fix_Reader reader(rules);
  Every_Kth pick(every);
  auto keep = [&] {
    for (const Fix& fix : read) {
      if (!fix.locked.value_or(false)) continue;
      if (all_locked != nullptr) all_locked->push_back(fix);
      if (pick.Take()) fixes.push_back(fix);
    }
    read.clear();
  };
  std::string_view line;
  while (input.Next(line)) {
    reader.Line(line, read);
    keep();
  }
  reader.Finish(read);
  keep();
  tally = reader.Tally();
  tally.lines = input.Lines();
  return fixes;
}

// Each geofence event of the locked fixes as a geocoded event of its kind's own type,
// named by its region, with a reading at the crossing (its time and position, the
// deciding fix's speed and course).
std::vector<std::shared_ptr<Geocoded_Event>> Fence_Event_Records(Geofence_Monitor& monitor,
                                                                 const std::vector<Fix>& fixes,
                                                                 const Event_Template& event) {
  std::vector<std::shared_ptr<Geocoded_Event>> out;
  std::int16_t types[4] = {0, 0, 0, 0};
  for (const Fix& fix : fixes) {
    if (!fix.gmt || !fix.Has_Position()) continue;
    for (const Geofence_Event& e : monitor.Check(Geofence_Fix_Of(fix), event.observer)) {
      if (types[e.kind] == 0) types[e.kind] = Fence_Event_Type(e.kind);
      Fix at = fix;
      at.gmt = e.time;
      at.latitude = e.latitude;
      at.longitude = e.longitude;
      Event_Template kind = event;
      kind.event_type = types[e.kind];
      kind.notes = std::string("geofence ") + Geofence_Event_Name(e.kind) + ", " + event.notes;
      auto record = Event_For(at, kind);
      record->Set_Name(e.region->Name());
      out.push_back(std::move(record));
    }
  }
  return out;
}

int Run(const Arguments& args) {
  Command_Line line(args,
                    {{"--db", Takes_Value},
                     {"--observer", Takes_Value},
                     {"--type", Takes_Value},
                     {"--every", Takes_Value},
                     {"--rules", Takes_Value},
                     {"--skip-duplicates", Flag},
                     {"--no-skip-duplicates", Flag},
                     {"--fences", Flag},
                     {"--hysteresis", Takes_Value},
                     {"--dwell", Takes_Value}},
                    1, Any_Number);
  std::string database = line.Required("--db", "FILE");
  Recording_Options options = Parse_Recording_Options(line);
  int rules = Parse_Rules(line, 2);
  if (line.Has("--skip-duplicates") && line.Has("--no-skip-duplicates"))
    throw Usage_Error("give --skip-duplicates or --no-skip-duplicates, not both");
  const bool skip_duplicates = !line.Has("--no-skip-duplicates");
  const std::vector<std::string>& paths = line.Positionals();
  if (std::count(paths.begin(), paths.end(), "-") > 1)
    throw Usage_Error("standard input (-) is read once: give it once");
  // Each event's notes name its log, so the name must be text an event can hold.
  for (const std::string& path : paths)
    if (path != "-") Require_Storable("the log's name", path);

  Use_Database(database);
  Require_Event_Type(options.event.event_type);

  const bool fences = line.Has("--fences");
  if (!fences && (line.Has("--hysteresis") || line.Has("--dwell")))
    throw Usage_Error("--hysteresis and --dwell go with --fences");
  auto monitor = Geofence_Monitor::Create();
  if (fences) {
    Require_Region_Table(database);
    Apply_Monitor_Options(line, *monitor);
    Object_Ref(monitor).Call("Load_Regions");
  }

  // Every log is read in full before the database is touched.
  std::vector<Log_Fixes> logs;
  std::vector<std::string> summaries;
  std::vector<std::shared_ptr<Geocoded_Event>> crossings;
  for (const std::string& path : paths) {
    Line_Reader input(path);
    const std::string name = Terminal_Text(input.Name());
    Decode_Tally tally;
    std::vector<Fix> locked;
    Log_Fixes log{options.event,
                  Read_Fixes(input, rules, options.every, tally, fences ? &locked : nullptr)};
    log.event.notes = "imported from " + input.Name();
    if (tally.fixes == 0)
      throw Failure("nothing decodes in " + name + " (" + Summary_Of(tally) +
                    (input.Saw_Binary() ? "; the input holds binary data)" : ")") +
                    "; nothing was imported");
    if (log.fixes.empty())
      throw Failure(name + " holds no locked fix (" + Summary_Of(tally) +
                    "); nothing was imported");
    summaries.push_back("import: " + name + ": " + Summary_Of(tally));
    if (fences)
      for (auto& crossing : Fence_Event_Records(*monitor, locked, log.event))
        crossings.push_back(std::move(crossing));
    logs.push_back(std::move(log));
  }
  std::size_t duplicates = 0;
  if (skip_duplicates)
    for (Log_Fixes& log : logs)
      duplicates += Drop_Stored_Fixes(log.fixes, options.event.observer, options.event.event_type);

  Status_Line progress;
  Save_All_Or_None(logs, progress, crossings);
  std::size_t saved = 0;
  for (const Log_Fixes& log : logs) saved += log.fixes.size();
  for (const std::string& summary : summaries) std::fprintf(stderr, "%s\n", summary.c_str());
  if (duplicates > 0)
    std::fprintf(stderr,
                 "import: %s skipped: observer %s has events of type %d at their time and "
                 "position already (--no-skip-duplicates imports them)\n",
                 Counted(duplicates, "fix", "fixes").c_str(),
                 Terminal_Text(options.event.observer).c_str(), options.event.event_type);
  std::fprintf(stderr, "import: %s of observer %s, type %d (%s), in %s\n",
               Counted(saved, "event", "events").c_str(),
               Terminal_Text(options.event.observer).c_str(), options.event.event_type,
               Terminal_Text(Event_Type_Name(options.event.event_type)).c_str(),
               Terminal_Text(Database_Name(database)).c_str());
  if (fences)
    std::fprintf(
        stderr, "import: %s against %s\n",
        Counted(crossings.size(), "geofence event", "geofence events").c_str(),
        Counted(static_cast<std::size_t>(monitor->Region_Count()), "region", "regions").c_str());
  return 0;
}

}  // namespace

const Command Import_Command{
    "import", "the locked fixes of an NMEA log as geocoded events in a database",
    "usage: morvek import LOG... --db FILE --observer NAME [--type N] [--every K]\n"
    "                     [--rules 0|1|2] [--no-skip-duplicates]\n"
    "                     [--fences [--hysteresis METRES] [--dwell SECONDS]]\n"
    "\n"
    "Reads the NMEA logs LOG (\"-\": standard input) and saves each K-th locked fix as a\n"
    "geocoded event of observer NAME and event type N (default 1) with its reading, in the\n"
    "database FILE (made with morvek db init). Events are named by their UTC time, and\n"
    "their notes name their log.\n"
    "\n"
    "  --every K   keep the first of every K locked fixes of each log (default 1: all)\n"
    "  --rules R   the sentence rules as for morvek decode (default 2, the complete fix)\n"
    "  --skip-duplicates     (default) leave out a fix when observer NAME has an event\n"
    "                        of type N at its time and position already, as when a log\n"
    "                        is imported again; how many were left out is said\n"
    "  --no-skip-duplicates  import every fix all the same\n"
    "  --fences    also each enter, exit (and dwell) of the log's locked fixes against the\n"
    "              database's geofence regions, as an event of type \"Geofence enter\",\n"
    "              \"Geofence exit\" or \"Geofence dwell\" (added to EVENT_TYPES when\n"
    "              missing) named by its region, at the crossing's time and position\n"
    "\n"
    "The logs are read in full before the database is touched. The import is all or\n"
    "nothing: when a save fails or the import is interrupted, the events it saved are\n"
    "removed again and the database is as it was. A progress line shows on a terminal.\n",
    Run};

}  // namespace morvek::tool
