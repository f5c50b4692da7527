// morvek stats: counts, time span and distances of the events of a database.

#include <cstdio>

#include "commands.hpp"
#include "database_file.hpp"
#include "stats_table.hpp"

namespace morvek::tool {
namespace {

// Works in three stages: read the whole command line, select the events, print. The options are
// those every filter shares plus the two added here, and they must be complete before the
// Command_Line is built from them.
int Run(const Arguments& args) {
  std::vector<Accepted_Option> options = Filter_Options();
  options.push_back({"--db", Takes_Value});
  options.push_back({"--units", Takes_Value});
  Command_Line line(args, options, 0, 0);
  std::string database = line.Required("--db", "FILE");
  Event_Filter filter = Parse_Event_Filter(line);
  const Distance_Units units = Parse_Distance_Units(line);
  // Neither of the next two calls is handed the database, so it has to be put in use before them.
  Use_Database(database);
  Require_Filter_Type(filter);
  Selected_Events events = Select_Events(filter);
  std::fputs(Stats_Table(events, units).c_str(), stdout);
  // The table is printed even when rows were skipped; only the status of 1 tells a script that the
  // figures are partial.
  Report_Skipped("stats", events.skipped);
  return events.skipped.empty() ? 0 : 1;
}

}  // namespace

// The usage text is written by hand, so an option added in Run has to be added here too.
const Command Stats_Command{
    "stats", "counts by event type and observer, time span and distance travelled",
    "usage: morvek stats --db FILE [--observer PATTERN | --observer-exact NAME]\n"
    "                    [--from DATE] [--to DATE] [--type N] [--units U]\n"
    "\n"
    "Prints, for the selected events of the database FILE (selected as by morvek export):\n"
    "their number and UTC time span, the number of events of each event type and of each\n"
    "observer, and the distance each observer travelled along the track of their events\n"
    "in time order (great-circle distance from event to event). A row that does\n"
    "not convert is named on standard error and left out (exit status 1).\n"
    "\n"
    "  --units imperial  (default) miles, or feet under a tenth of a mile\n"
    "  --units metric    kilometres, or metres under a kilometre\n"
    "  --units nautical  nautical miles, or metres under a tenth of one\n",
    Run};

}  // namespace morvek::tool
