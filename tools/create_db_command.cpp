/*
 * Accepts exactly one argument, creates that database through the library and names it on standard
 * output.
 */
#include <cstdio>

#include "commands.hpp"
#include "morvek/database.hpp"

namespace morvek::tool {

int Create_Database_Command(const Arguments& args) {
  if (args.size() != 1) {
    std::fputs("usage: morvek create-db FILE\n", stderr);
    return 2;
  }
  Create_Database(args[0]);
  std::printf("created %s\n", args[0].c_str());
  return 0;
}

}  // namespace morvek::tool
