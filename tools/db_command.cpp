// morvek db init|upgrade|version DB (and the older name of init, morvek create-db FILE):
// a new database, its schema brought to this morvek's version, and the version it has.

#include <cstdio>

#include "commands.hpp"
#include "database_file.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {
namespace {

// Shared by db init and create-db. The list comes from Starter_Types, the same one the rows were
// inserted from: "created trip.db with event types 1 Track point, 2 Waypoint, 3 Sighting, 4
// Hazard".
int Init(const std::string& path, int schema_version) {
  Create_Starter_Database(path, schema_version);
  std::fprintf(stderr, "created %s with event types", Database_Name(path).c_str());
  const char* separator = " ";
  for (const Starter_Type& t : Starter_Types()) {
    std::fprintf(stderr, "%s%d %s", separator, t.id, t.name);
    separator = ", ";
  }
  std::fprintf(stderr, "\n");
  return 0;
}

// Upgrade puts this into its failure, while Version prints it as a mere remark.
std::string Newer_Text(const std::string& name, int version) {
  return name + " has schema version " + std::to_string(version) + ", newer than version " +
         std::to_string(Current_Schema_Version()) + " of this morvek";
}

// Use_Database comes first, so a missing file or a database without the four tables is refused
// before anything is altered.
int Upgrade(const std::string& database) {
  Use_Database(database);
  const std::string name = Database_Name(database);
  const int found = Schema_Version_Of(database);
  // Tested before Upgrade_Database is called, so a schema this program does not know is never
  // handed to it.
  if (found > Current_Schema_Version())
    throw Failure(Newer_Text(name, found) + ": nothing was changed (a newer morvek reads it)");
  Schema_Versions done;
  try {
    done = Upgrade_Database(Connection_String_Of(database));
  } catch (const Error& e) {
    throw Failure("cannot upgrade " + name + ": " + e.Description());
  }
  // Equal versions mean that no step was needed. Both outcomes are a success with status 0, so
  // running the upgrade twice does no harm to a script.
  if (done.before == done.after)
    std::fprintf(stderr, "%s has schema version %d, the current one: nothing to do\n", name.c_str(),
                 done.after);
  else
    std::fprintf(stderr, "upgraded %s from schema version %d to %d\n", name.c_str(), done.before,
                 done.after);
  return 0;
}

// Only the bare number goes to standard output, where a script can read it; remarks on an older or
// newer schema go to standard error. The status is 0 whatever the version is.
int Version(const std::string& database) {
  Use_Database(database);
  const std::string name = Database_Name(database);
  const int version = Schema_Version_Of(database);
  std::printf("%d\n", version);
  if (version < Current_Schema_Version())
    std::fprintf(stderr,
                 "%s has schema version %d, older than version %d of this morvek "
                 "(morvek db upgrade brings it there)\n",
                 name.c_str(), version, Current_Schema_Version());
  else if (version > Current_Schema_Version())
    std::fprintf(stderr, "%s\n", Newer_Text(name, version).c_str());
  return 0;
}

int Run_Db(const Arguments& args) {
  // Must precede the uses of args[0], which does not exist in an empty list.
  if (args.empty()) throw Usage_Error("a sub-command is missing (init, upgrade or version)");
  if (args[0] == "init") {
    // The sub-command's own word is cut off, so the line parser sees just what follows it: from
    // "init --schema-version 1 trip.db" it gets the option and one positional. The two ones demand
    // exactly one database.
    Command_Line line(Arguments(args.begin() + 1, args.end()), {{"--schema-version", Takes_Value}},
                      1, 1);
    // Without the option the current version is used. The range ends at Current_Schema_Version, so
    // the narrowing to int loses nothing.
    return Init(line.Positionals()[0],
                static_cast<int>(line.Whole_Number("--schema-version", Current_Schema_Version(), 1,
                                                   Current_Schema_Version())));
  }
  struct Sub {
    const char* name;
    int (*run)(const std::string& database);
  };
  // These two take a database and no options, so one table and one parse serve both. init stands
  // apart because of its option and its second parameter.
  static constexpr Sub subs[] = {{"upgrade", Upgrade}, {"version", Version}};
  for (const Sub& sub : subs) {
    if (args[0] != sub.name) continue;
    Command_Line line(Arguments(args.begin() + 1, args.end()), {}, 1, 1);
    return sub.run(line.Positionals()[0]);
  }
  // Reached when no name matched. The comparison is exact, so "Upgrade" with a capital ends here
  // too.
  throw Usage_Error("unknown sub-command \"" + args[0] + "\" (use init, upgrade or version)");
}

// There is no sub-command word to cut off, so the arguments are parsed whole. It accepts no
// options, hence always makes the current schema version.
int Run_Create_Db(const Arguments& args) {
  Command_Line line(args, {}, 1, 1);
  return Init(line.Positionals()[0], Current_Schema_Version());
}

}  // namespace

// The values follow the order of Command's fields: name, summary, help, run. A const object is
// local to its source file by default; the extern declaration in commands.hpp is what lets others
// link to it, so that include must stay. The event types named in the help repeat Starter_Types
// and have to change with it.
const Command Db_Command{
    "db", "db init|upgrade|version DB: make a database, bring its schema up to date, show it",
    "usage: morvek db init [--schema-version N] FILE\n"
    "       morvek db init [--schema-version N] "
    "\"Provider=PostgreSQL;Host=H;Port=P;Database=D;User ID=U;Password=W\"\n"
    "       morvek db upgrade DB\n"
    "       morvek db version DB\n"
    "\n"
    "init creates FILE, a new SQLite database with the library's four tables (GPS_READINGS,\n"
    "GEOCODED_POINTS, EVENT_TYPES, GEOCODED_EVENTS) at the current schema version and the\n"
    "event types 1 Track point, 2 Waypoint, 3 Sighting and 4 Hazard. An existing file is\n"
    "never touched. Given a connection string, creates the same tables in that PostgreSQL\n"
    "database; when it holds them already, nothing is changed (exit status 1).\n"
    "--schema-version N makes the schema of an earlier version instead (1 is the four tables\n"
    "as the first release made them, for programs that read those; no complete-fix columns\n"
    "or geofence regions).\n"
    "\n"
    "upgrade brings the schema of DB (a file or a connection string) to this morvek's\n"
    "version in one transaction: all of it or nothing. A database at the current version\n"
    "is left as it is; one of a newer version is refused.\n"
    "\n"
    "version prints the schema version of DB (1 for a database made before versions were\n"
    "kept) and says on standard error when it is not this morvek's.\n"
    "\n"
    "Every command's --db takes a connection string as well as a file.\n",
    Run_Db};

// Has its own run function because its arguments start directly with the file.
const Command Create_Db_Command{"create-db", "the older name of db init",
                                "usage: morvek create-db FILE\n"
                                "\n"
                                "The same as morvek db init FILE.\n",
                                Run_Create_Db};

}  // namespace morvek::tool
