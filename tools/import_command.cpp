// morvek import: the locked fixes of an NMEA log as geocoded events in a database.

#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "database_file.hpp"
#include "fence_check.hpp"
#include "fence_regions.hpp"
#include "fix_events.hpp"
#include "import_batch.hpp"
#include "line_reader.hpp"
#include "nmea_fixes.hpp"
#include "status_line.hpp"

namespace morvek::tool {
namespace {

// "import: 1200 events, 12% of walk.log" (no share for standard input).
std::string Progress_Text(std::size_t events, const Line_Reader& input) {
  std::string text = "import: " + std::to_string(events) + " events";
  if (input.File_Size() > 0)
    text += ", " + std::to_string(input.Bytes_Done() * 100 / input.File_Size()) + "% of " +
            input.Name();
  return text;
}

// The geofence events of the locked fixes, fix by fix, each as a geocoded event of its
// kind's own type, named by its region, with a reading at the crossing (its time and
// position, the deciding fix's speed and course). They are saved after the fixes' events.
class Fence_Crossings {
 public:
  Fence_Crossings(Geofence_Monitor& monitor, const Event_Template& event)
      : monitor_(monitor), event_(event) {}

  void Check(const Fix& fix) {
    if (!fix.gmt || !fix.Has_Position()) return;
    for (const Geofence_Event& e : monitor_.Check(Geofence_Fix_Of(fix), event_.observer)) {
      if (types_[e.kind] == 0) types_[e.kind] = Fence_Event_Type(e.kind);
      Fix at = fix;
      at.gmt = e.time;
      at.latitude = e.latitude;
      at.longitude = e.longitude;
      Event_Template kind = event_;
      kind.event_type = types_[e.kind];
      kind.notes = std::string("geofence ") + Geofence_Event_Name(e.kind) + ", " + event_.notes;
      auto record = Event_For(at, kind);
      record->Set_Name(e.region->Name());
      records_.push_back(std::move(record));
    }
  }
  const std::vector<std::shared_ptr<Geocoded_Event>>& Records() const noexcept { return records_; }

 private:
  Geofence_Monitor& monitor_;
  const Event_Template& event_;
  std::int16_t types_[4] = {0, 0, 0, 0};
  std::vector<std::shared_ptr<Geocoded_Event>> records_;
};

// Saves every K-th locked fix of the log as it is read (and checks each locked fix
// against the geofences, when asked).
void Import_Fixes(Line_Reader& input, int rules, std::int64_t every, Import_Batch& batch,
                  Fence_Crossings* crossings, Decode_Tally& tally, Status_Line& progress) {
  Fix_Reader reader(rules);
  Every_Kth pick(every);
  std::vector<Fix> read;  // the fixes of one line (an epoch's end under rule set 2)
  auto save = [&] {
    for (const Fix& fix : read) {
      if (!fix.locked.value_or(false)) continue;
      if (crossings != nullptr) crossings->Check(fix);
      if (pick.Take()) batch.Add(fix);
    }
    read.clear();
    if (progress.Active()) progress.Update(Progress_Text(batch.Events(), input));
  };
  std::string_view line;
  while (input.Next(line)) {
    Import_Batch::Check_Interrupt();
    reader.Line(line, read);
    if (!read.empty()) save();
  }
  reader.Finish(read);
  save();
  tally = reader.Tally();
  tally.lines = input.Lines();
}

int Run(const Arguments& args) {
  Command_Line line(args,
                    {{"--db", Takes_Value},
                     {"--observer", Takes_Value},
                     {"--type", Takes_Value},
                     {"--every", Takes_Value},
                     {"--rules", Takes_Value},
                     {"--fences", Flag},
                     {"--hysteresis", Takes_Value},
                     {"--dwell", Takes_Value}},
                    1, 1);
  std::string database = line.Required("--db", "FILE");
  Recording_Options options = Parse_Recording_Options(line);
  int rules = Parse_Rules(line, 2);

  Line_Reader input(line.Positionals()[0]);
  Use_Database(database);
  Require_Event_Type(options.event.event_type);
  options.event.notes = "imported from " + input.Name();

  const bool fences = line.Has("--fences");
  if (!fences && (line.Has("--hysteresis") || line.Has("--dwell")))
    throw Usage_Error("--hysteresis and --dwell go with --fences");
  auto monitor = Geofence_Monitor::Create();
  if (fences) {
    Require_Region_Table(database);
    Apply_Monitor_Options(line, *monitor);
    Object_Ref(monitor).Call("Load_Regions");
  }
  Fence_Crossings crossings(*monitor, options.event);

  Decode_Tally tally;
  // The geofence check makes the event types of its kinds as it meets them, on a
  // connection of its own: with it, the fixes are saved once the log is read.
  Import_Batch batch(options.event, fences);
  {
    Status_Line progress;
    try {
      Import_Fixes(input, rules, options.every, batch, fences ? &crossings : nullptr, tally,
                   progress);
    } catch (const Failure&) {
      progress.Finish();
      throw;
    }
    if (tally.fixes == 0)
      throw Failure("nothing decodes in " + input.Name() + " (" + Summary_Of(tally) +
                    (input.Saw_Binary() ? "; the input holds binary data)" : ")") +
                    "; nothing was imported");
    if (batch.Events() == 0)
      throw Failure(input.Name() + " holds no locked fix (" + Summary_Of(tally) +
                    "); nothing was imported");
    batch.Save_Also(crossings.Records());
    batch.Commit();
    if (progress.Active()) progress.Show(Progress_Text(batch.Events(), input));
  }
  std::fprintf(stderr, "import: %s: %s\nimport: %zu events of observer %s, type %d (%s), in %s\n",
               input.Name().c_str(), Summary_Of(tally).c_str(), batch.Events(),
               options.event.observer.c_str(), options.event.event_type,
               Event_Type_Name(options.event.event_type).c_str(), Database_Name(database).c_str());
  if (fences)
    std::fprintf(stderr, "import: %zu geofence events against %d regions\n",
                 crossings.Records().size(), monitor->Region_Count());
  return 0;
}

}  // namespace

const Command Import_Command{
    "import", "the locked fixes of an NMEA log as geocoded events in a database",
    "usage: morvek import LOG --db FILE --observer NAME [--type N] [--every K] [--rules 0|1|2]\n"
    "                     [--fences [--hysteresis METRES] [--dwell SECONDS]]\n"
    "\n"
    "Reads the NMEA log LOG (\"-\": standard input) and saves each K-th locked fix as a\n"
    "geocoded event of observer NAME and event type N (default 1) with its reading, in the\n"
    "database FILE (made with morvek db init). Events are named by their UTC time.\n"
    "\n"
    "  --every K   keep the first of every K locked fixes (default 1: all of them)\n"
    "  --rules R   the sentence rules as for morvek decode (default 2, the complete fix)\n"
    "  --fences    also each enter, exit (and dwell) of the log's locked fixes against the\n"
    "              database's geofence regions, as an event of type \"Geofence enter\",\n"
    "              \"Geofence exit\" or \"Geofence dwell\" (added to EVENT_TYPES when\n"
    "              missing) named by its region, at the crossing's time and position;\n"
    "              the log is then read in full before its events are saved\n"
    "\n"
    "Each event is saved as its fix is read, in one transaction that the end of the log\n"
    "commits, so the import is all or nothing: when a save fails or the import is\n"
    "interrupted, the events it saved are removed again and the database is as it was\n"
    "(a log that holds nothing to import leaves it untouched). From its first event to its\n"
    "end the import holds the database's write lock. A progress line shows on a terminal.\n",
    Run};

}  // namespace morvek::tool
