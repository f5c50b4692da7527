// morvek: a small host program for the Morvek library.
//
//   morvek demo [--database FILE] [--fixes N]   simulated receiver, events stored in FILE
//   morvek create-db FILE                       a new, empty database with the schema
//   morvek decode [FILE]                        $GPRMC lines (stdin or FILE) to XML
//   morvek monitor [--device PATH] [--seconds N] [--simulate]
//                                               the monitor window on a real port

#include <cstdio>
#include <exception>
#include <string>

#include "commands.hpp"
#include "morvek/error.hpp"

namespace morvek::tool {

std::string Option(const Arguments& args, const std::string& name, const std::string& fallback) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return args[i + 1];
  return fallback;
}

bool Flag(const Arguments& args, const std::string& name) {
  for (const auto& a : args)
    if (a == name) return true;
  return false;
}

}  // namespace morvek::tool

int main(int argc, char** argv) {
  using namespace morvek::tool;
  const char* usage =
      "usage: morvek demo [--database FILE] [--fixes N]\n"
      "       morvek create-db FILE\n"
      "       morvek decode [FILE]\n"
      "       morvek monitor [--device PATH] [--seconds N] [--simulate]\n";
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string command = argv[1];
  Arguments args(argv + 2, argv + argc);
  try {
    if (command == "demo") return Demo_Command(args);
    if (command == "create-db") return Create_Database_Command(args);
    if (command == "decode") return Decode_Command(args);
    if (command == "monitor") return Monitor_Command(args);
  } catch (const morvek::Error& e) {
    std::fprintf(stderr, "morvek: error %d (%s): %s\n", e.Number(), e.Source().c_str(),
                 e.Description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvek: %s\n", e.what());
    return 1;
  }
  std::fputs(usage, stderr);
  return 2;
}
