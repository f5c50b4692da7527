// morvek units add|list|remove: the field units that may send positions to `morvek serve
// --ingest`, each with a secret token shown once, when it is added. A command of the
// program morvek-serve (its tokens need OpenSSL), which `morvek units` runs in its place.

#include <cstdio>

#include "commands.hpp"
#include "database_file.hpp"
#include "field_units.hpp"
#include "morvek/error.hpp"
#include "morvek/text.hpp"
#include "units_help.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

// The first step the three sub-commands share. The database is chosen here because the calls that
// follow, such as Load_Field_Units, take no database argument.
std::string Open_Units_Database(const Command_Line& line) {
  std::string database = line.Required("--db", "DB");
  Use_Database(database);
  Require_Field_Units(database);
  return database;
}

int Add(const Arguments& args) {
  Command_Line line(args, {{"--db", Takes_Value}, {"--id-is-token", Flag}}, 1, 1);
  const std::string name = line.Positionals()[0];
  // The name is checked before the database is opened, so a bad name ends the command without
  // touching it.
  Check_Unit_Name(name);
  const std::string database = Open_Units_Database(line);
  const bool token_is_id = line.Has("--id-is-token");
  std::string token;
  try {
    token = Add_Field_Unit(name, token_is_id);
  } catch (const Error& e) {
    throw Failure("cannot add the unit: " + e.Description());
  }
  // The explanation goes to standard error and the token alone to standard output, so a script can
  // capture the token with nothing to strip.
  std::fprintf(stderr,
               "units: added %s to %s; its %s follows, shown this once (the database keeps only "
               "its digest)\n",
               Terminal_Text(name).c_str(), Database_Name(database).c_str(),
               token_is_id ? "identifier, which is its token," : "token");
  std::printf("%s\n", token.c_str());
  return 0;
}

int List(const Arguments& args) {
  Command_Line line(args, {{"--db", Takes_Value}}, 0, 0);
  const std::string database = Open_Units_Database(line);
  std::vector<Field_Unit> units;
  try {
    units = Load_Field_Units();
  } catch (const Error& e) {
    throw Failure("cannot read the units: " + e.Description());
  }
  // Starts at the length of the heading "unit". Widths are measured on Terminal_Text, the form
  // that is printed, as it need not be as long as the stored name: with "van" and "patrol-7" the
  // column is 8 wide.
  std::size_t width = 4;
  for (const Field_Unit& unit : units) width = std::max(width, Terminal_Text(unit.name).size());
  std::printf("%-*s  %-20s  %s\n", static_cast<int>(width), "unit", "added", "sends its token as");
  for (const Field_Unit& unit : units)
    std::printf("%-*s  %-20s  %s\n", static_cast<int>(width), Terminal_Text(unit.name).c_str(),
                Iso_Time(unit.created).c_str(),
                unit.token_is_id ? "its identifier" : "token or bearer");
  std::fprintf(stderr, "units: %zu in %s\n", units.size(), Database_Name(database).c_str());
  return 0;
}

int Remove(const Arguments& args) {
  Command_Line line(args, {{"--db", Takes_Value}}, 1, 1);
  const std::string name = line.Positionals()[0];
  const std::string database = Open_Units_Database(line);
  bool removed = false;
  try {
    removed = Remove_Field_Unit(name);
  } catch (const Error& e) {
    throw Failure("cannot remove the unit: " + e.Description());
  }
  // A name that matches no unit is a failure, not a quiet success, so a mistyped name is noticed.
  if (!removed)
    throw Failure("there is no unit named " + Terminal_Text(name) + " in " +
                  Database_Name(database));
  std::fprintf(stderr,
               "units: removed %s from %s; its token is refused from now on, and its events "
               "stay\n",
               Terminal_Text(name).c_str(), Database_Name(database).c_str());
  return 0;
}

// Passes on the arguments without the sub-command's own name: for `add van --db x`, Add receives
// `van --db x`, and its first positional is the unit's name.
int Run_Units(const Arguments& args) {
  if (args.empty()) throw Usage_Error("a sub-command is missing (add, list or remove)");
  struct Sub {
    const char* name;
    int (*run)(const Arguments& args);
  };
  // A new sub-command needs a row here, its name in both error messages below, and its lines in
  // Units_Help.
  static constexpr Sub subs[] = {{"add", Add}, {"list", List}, {"remove", Remove}};
  for (const Sub& sub : subs)
    if (args[0] == sub.name) return sub.run(Arguments(args.begin() + 1, args.end()));
  throw Usage_Error("unknown sub-command \"" + Terminal_Text(args[0]) +
                    "\" (use add, list or remove)");
}

}  // namespace

const Command Units_Command{"units", Units_Summary, Units_Help, Run_Units};

}  // namespace morvek::tool
