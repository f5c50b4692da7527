// morvek db init FILE (and its older name, morvek create-db FILE): a new database.

#include <cstdio>

#include "commands.hpp"
#include "database_file.hpp"

namespace morvek::tool {
namespace {

// Shared by both spellings of the command. The report goes through Database_Name, so a connection
// string given as the path is not echoed with its password.
int Init(const std::string& path) {
  Create_Starter_Database(path);
  std::fprintf(stderr, "created %s with event types", Database_Name(path).c_str());
  // Starts as a blank and becomes a comma after the first type: "with event types 1 Track point, 2
  // Waypoint, ...".
  const char* separator = " ";
  for (const Starter_Type& t : Starter_Types()) {
    std::fprintf(stderr, "%s%d %s", separator, t.id, t.name);
    separator = ", ";
  }
  std::fprintf(stderr, "\n");
  return 0;
}

// Checks the first word by hand, because Command_Line would count it as a positional. An empty
// list has to be refused before args[0] is read.
int Run_Db(const Arguments& args) {
  if (args.empty()) throw Usage_Error("a sub-command is missing (init)");
  if (args[0] != "init") throw Usage_Error("unknown sub-command \"" + args[0] + "\" (use init)");
  // The empty option list makes any option a Usage_Error, and 1, 1 demands exactly one path.
  Command_Line line(Arguments(args.begin() + 1, args.end()), {}, 1, 1);
  return Init(line.Positionals()[0]);
}

// Has no sub-command word to strip, so all arguments go to the parser.
int Run_Create_Db(const Arguments& args) {
  Command_Line line(args, {}, 1, 1);
  return Init(line.Positionals()[0]);
}

}  // namespace

const Command Db_Command{
    "db", "db init FILE: a new SQLite database with the schema and starter event types",
    "usage: morvek db init FILE\n"
    "       morvek db init \"Provider=PostgreSQL;Host=H;Port=P;Database=D;User ID=U;Password=W\"\n"
    "\n"
    "Creates FILE, a new SQLite database with the library's four tables (GPS_READINGS,\n"
    "GEOCODED_POINTS, EVENT_TYPES, GEOCODED_EVENTS) and the event types 1 Track point,\n"
    "2 Waypoint, 3 Sighting and 4 Hazard. An existing file is never touched. Given a\n"
    "connection string, creates the same tables in that PostgreSQL database (none of them\n"
    "may exist yet). Every command's --db takes a connection string as well as a file.\n",
    Run_Db};

const Command Create_Db_Command{"create-db", "the older name of db init",
                                "usage: morvek create-db FILE\n"
                                "\n"
                                "The same as morvek db init FILE.\n",
                                Run_Create_Db};

}  // namespace morvek::tool
