// morvek stats: counts, time span and distances of the events of a database.

#include <cstdio>

#include "commands.hpp"
#include "database_file.hpp"
#include "stats_table.hpp"

namespace morvek::tool {
namespace {

int Run(const Arguments& args) {
  std::vector<Accepted_Option> options = Filter_Options();
  options.push_back({"--db", Takes_Value});
  Command_Line line(args, options, 0, 0);
  std::string database = line.Required("--db", "FILE");
  Event_Filter filter = Parse_Event_Filter(line);
  Use_Database(database);
  std::fputs(Stats_Table(Select_Events(filter)).c_str(), stdout);
  return 0;
}

}  // namespace

const Command Stats_Command{
    "stats", "counts by event type and observer, time span and distance travelled",
    "usage: morvek stats --db FILE [--observer PATTERN] [--from DATE] [--to DATE] [--type N]\n"
    "\n"
    "Prints, for the selected events of the database FILE (selected as by morvek export):\n"
    "their number and UTC time span, the number of events of each event type and of each\n"
    "observer, and the statute miles each observer travelled along the track of their\n"
    "events in time order (great-circle distance from event to event).\n",
    Run};

}  // namespace morvek::tool
