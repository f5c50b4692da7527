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

// Every K-th locked fix of the log. The whole log is read before the database is touched,
// so a log that cannot be read or holds nothing to import changes nothing.
std::vector<Fix> Read_Fixes(Line_Reader& input, int rules, std::int64_t every,
                            Decode_Tally& tally) {
  std::vector<Fix> fixes, read;
  Fix_Reader reader(rules);
  Every_Kth pick(every);
  auto keep = [&] {
    for (const Fix& fix : read)
      if (fix.locked.value_or(false) && pick.Take()) fixes.push_back(fix);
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
  std::vector<Fix> fixes = Read_Fixes(input, rules, options.every, tally);
  if (tally.fixes == 0)
    throw Failure("nothing decodes in " + input.Name() + " (" + Summary_Of(tally) +
                  (input.Saw_Binary() ? "; the input holds binary data)" : ")") +
                  "; nothing was imported");
  if (fixes.empty())
    throw Failure(input.Name() + " holds no locked fix (" + Summary_Of(tally) +
                  "); nothing was imported");

  Status_Line progress;
  Save_All_Or_None(fixes, options.event, progress);
  std::fprintf(stderr, "import: %s: %s\nimport: %zu events of observer %s, type %d (%s), in %s\n",
               input.Name().c_str(), Summary_Of(tally).c_str(), fixes.size(),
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
    "The log is read in full before the database is touched. The import is all or\n"
    "nothing: when a save fails or the import is interrupted, the events it saved are\n"
    "removed again and the database is as it was. A progress line shows on a terminal.\n",
    Run};

}  // namespace morvek::tool
