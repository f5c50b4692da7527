// morvek import: the locked fixes of an NMEA log as geocoded events in a database.

#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"
#include "database_file.hpp"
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

// Saves every K-th locked fix of the log as it is read.
void Import_Fixes(Line_Reader& input, int rules, std::int64_t every, Import_Batch& batch,
                  Decode_Tally& tally, Status_Line& progress) {
  Fix_Reader reader(rules);
  Every_Kth pick(every);
  std::vector<Fix> read;  // the fixes of one line (an epoch's end under rule set 2)
  auto save = [&] {
    for (const Fix& fix : read)
      if (fix.locked.value_or(false) && pick.Take()) batch.Add(fix);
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
                     {"--rules", Takes_Value}},
                    1, 1);
  std::string database = line.Required("--db", "FILE");
  Recording_Options options = Parse_Recording_Options(line);
  int rules = Parse_Rules(line, 2);

  Line_Reader input(line.Positionals()[0]);
  Use_Database(database);
  Require_Event_Type(options.event.event_type);
  options.event.notes = "imported from " + input.Name();

  Decode_Tally tally;
  Import_Batch batch(options.event);
  {
    Status_Line progress;
    try {
      Import_Fixes(input, rules, options.every, batch, tally, progress);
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
    batch.Commit();
    if (progress.Active()) progress.Show(Progress_Text(batch.Events(), input));
  }
  std::fprintf(stderr, "import: %s: %s\nimport: %zu events of observer %s, type %d (%s), in %s\n",
               input.Name().c_str(), Summary_Of(tally).c_str(), batch.Events(),
               options.event.observer.c_str(), options.event.event_type,
               Event_Type_Name(options.event.event_type).c_str(), Database_Name(database).c_str());
  return 0;
}

}  // namespace

const Command Import_Command{
    "import", "the locked fixes of an NMEA log as geocoded events in a database",
    "usage: morvek import LOG --db FILE --observer NAME [--type N] [--every K] [--rules 0|1|2]\n"
    "\n"
    "Reads the NMEA log LOG (\"-\": standard input) and saves each K-th locked fix as a\n"
    "geocoded event of observer NAME and event type N (default 1) with its reading, in the\n"
    "database FILE (made with morvek db init). Events are named by their UTC time.\n"
    "\n"
    "  --every K   keep the first of every K locked fixes (default 1: all of them)\n"
    "  --rules R   the sentence rules as for morvek decode (default 2, the complete fix)\n"
    "\n"
    "Each event is saved as its fix is read, in one transaction that the end of the log\n"
    "commits, so the import is all or nothing: when a save fails or the import is\n"
    "interrupted, the events it saved are removed again and the database is as it was\n"
    "(a log that holds nothing to import leaves it untouched). From its first event to its\n"
    "end the import holds the database's write lock. A progress line shows on a terminal.\n",
    Run};

}  // namespace morvek::tool
