// morvek import: the locked fixes of NMEA logs as geocoded events in a database.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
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
#include "log_fixes.hpp"
#include "morvek/text.hpp"
#include "nmea_fixes.hpp"
#include "status_line.hpp"

namespace morvek::tool {
namespace {

// "import: 1200 events, 12% of walk.log" (no share for standard input).
std::string Progress_Text(std::size_t events, const Line_Reader& input) {
  std::string text = "import: " + std::to_string(events) + " events";
  if (input.File_Size() > 0)
    text += ", " + std::to_string(input.Bytes_Done() * 100 / input.File_Size()) + "% of " +
            Terminal_Text(input.Name());
  return text;
}

// The geofence events of the locked fixes, fix by fix, each as a geocoded event of its
// kind's own type, named by its region, with a reading at the crossing (its time and
// position, the deciding fix's speed and course). They are saved after the fixes' events.
class Fence_Crossings {
 public:
  explicit Fence_Crossings(Geofence_Monitor& monitor) : monitor_(monitor) {}

  void Check(const Fix& fix, const Event_Template& event) {
    if (!fix.gmt || !fix.Has_Position()) return;
    for (const Geofence_Event& e : monitor_.Check(Geofence_Fix_Of(fix), event.observer)) {
      if (types_[e.kind] == 0) types_[e.kind] = Fence_Event_Type(e.kind);
      Fix at = fix;
      at.gmt = e.time;
      at.latitude = e.latitude;
      at.longitude = e.longitude;
      Event_Template kind = event;
      kind.event_type = types_[e.kind];
      kind.notes = std::string("geofence ") + Geofence_Event_Name(e.kind) + ", " + event.notes;
      auto record = Event_For(at, kind);
      record->Set_Name(e.region->Name());
      records_.push_back(std::move(record));
    }
  }
  const std::vector<std::shared_ptr<Geocoded_Event>>& Records() const noexcept { return records_; }

 private:
  Geofence_Monitor& monitor_;
  std::int16_t types_[4] = {0, 0, 0, 0};
  std::vector<std::shared_ptr<Geocoded_Event>> records_;
};

// Adds every K-th locked fix of the log to the batch as it is read (and checks each
// locked fix against the geofences, when asked). The tally of the log.
Decode_Tally Import_Log(Line_Reader& input, int rules, std::int64_t every,
                        const Event_Template& event, Import_Batch& batch,
                        Fence_Crossings* crossings, std::size_t& picked, Status_Line& progress) {
  Fix_Reader reader(rules);
  Every_Kth pick(every);
  auto add = [&](const std::vector<Fix>& read) {
    for (const Fix& fix : read) {
      if (!fix.locked.value_or(false)) continue;
      if (crossings != nullptr) crossings->Check(fix, event);
      if (!pick.Take()) continue;
      ++picked;
      batch.Add(fix, event);
    }
    if (progress.Active()) progress.Update(Progress_Text(batch.Added(), input));
  };
  return Read_Log(input, reader, add, Import_Batch::Check_Interrupt);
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
  Fence_Crossings crossings(*monitor);

  // What the database holds already of this observer and type, read before the batch.
  std::optional<Stored_Fixes> stored;
  if (skip_duplicates) stored.emplace(options.event.observer, options.event.event_type);
  // The geofence check makes the event types of its kinds as it meets them, on a
  // connection of its own: with it, the fixes are saved once the logs are read.
  Import_Batch batch(stored ? &*stored : nullptr, fences);
  std::deque<Event_Template> events;  // one per log: the notes name it (held by the batch)
  std::vector<std::string> summaries;
  {
    Status_Line progress;
    for (const std::string& path : paths) {
      Line_Reader input(path);
      const std::string name = Terminal_Text(input.Name());
      events.push_back(options.event);
      events.back().notes = "imported from " + input.Name();
      std::size_t picked = 0;
      Decode_Tally tally = Import_Log(input, rules, options.every, events.back(), batch,
                                      fences ? &crossings : nullptr, picked, progress);
      if (tally.fixes == 0) throw Failure(Nothing_Decodes(input, tally) + "; nothing was imported");
      if (picked == 0)
        throw Failure(name + " holds no locked fix (" + Summary_Of(tally) +
                      "); nothing was imported");
      summaries.push_back("import: " + name + ": " + Summary_Of(tally));
    }
    batch.Save_Also(crossings.Records());
    batch.Commit();
  }
  for (const std::string& summary : summaries) std::fprintf(stderr, "%s\n", summary.c_str());
  if (batch.Duplicates() > 0)
    std::fprintf(stderr,
                 "import: %s skipped: observer %s has events of type %d at their time and "
                 "position already (--no-skip-duplicates imports them)\n",
                 Counted(batch.Duplicates(), "fix", "fixes").c_str(),
                 Terminal_Text(options.event.observer).c_str(), options.event.event_type);
  std::fprintf(stderr, "import: %s of observer %s, type %d (%s), in %s\n",
               Counted(batch.Events(), "event", "events").c_str(),
               Terminal_Text(options.event.observer).c_str(), options.event.event_type,
               Terminal_Text(Event_Type_Name(options.event.event_type)).c_str(),
               Terminal_Text(Database_Name(database)).c_str());
  if (fences)
    std::fprintf(
        stderr, "import: %s against %s\n",
        Counted(crossings.Records().size(), "geofence event", "geofence events").c_str(),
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
    "              missing) named by its region, at the crossing's time and position;\n"
    "              the logs are then read in full before their events are saved\n"
    "\n"
    "Each event is saved as its fix is read, in one transaction that the end of the last\n"
    "log commits, so the import is all or nothing: when a save fails, a log holds nothing\n"
    "to import or the import is interrupted, the events it saved are removed again and the\n"
    "database is as it was (logs that hold nothing to import leave it untouched). From its\n"
    "first event to its end the import holds the database's write lock. A progress line\n"
    "shows on a terminal.\n",
    Run};

}  // namespace morvek::tool
