// morvek: record, import, decode, export and look at GPS tracks with the Morvek library.
// Every command is written against the library's public host interface only.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "morvek/error.hpp"

namespace {

using namespace morvek::tool;

// Both the listing in the overview and the lookup by name walk this table, so a command missing
// here can be neither seen nor run; its order is the order of the listing.
const Command* const All_Commands[] = {
    &Decode_Command,  &Import_Command, &Record_Command,    &Replay_Command, &Export_Command,
    &View_Command,    &Serve_Command,  &Units_Command,     &Stats_Command,  &Db_Command,
    &Monitor_Command, &Demo_Command,   &Create_Db_Command, &Fences_Command};

void Print_Overview(std::FILE* out) {
  std::fputs(
      "usage: morvek COMMAND [OPTIONS] [ARGUMENTS]\n"
      "       morvek COMMAND --help\n"
      "       morvek --version\n\n"
      "GPS tracks with the Morvek library: NMEA logs and receivers in, an SQLite database\n"
      "of geocoded events, GPX, GeoJSON, CSV, XML and SVG out, and map pages to look at.\n\n"
      "commands:\n",
      out);
  for (const Command* command : All_Commands)
    std::fprintf(out, "  %-10s %s\n", command->name, command->summary);
  std::fputs(
      "\nexit status: 0 success, 1 failure while running, 2 bad usage.\n"
      "A FILE argument of \"-\" reads standard input.\n",
      out);
}

// Only the exact name matches, with no abbreviations; nullptr when no command has it.
const Command* Find_Command(std::string_view name) {
  for (const Command* command : All_Commands)
    if (name == command->name) return command;
  return nullptr;
}

// Writes the result's last bytes; a full disk or a closed pipe is a failure, not success.
int Finish_Output(int status) {
  // The flush reports bytes still in the buffer; the stream's error flag remembers a write that
  // failed earlier, which a successful last flush would not show. A status that already tells of a
  // failure is kept.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "morvek: cannot write the output: %s\n", std::strerror(errno));
    return status == 0 ? 1 : status;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Results go out in large writes unless a person watches them.
  if (!::isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 14);
  // The program's own name is dropped, so args[0] is the command.
  Arguments args(argv + 1, argv + argc);
  if (args.empty()) {
    Print_Overview(stderr);
    return 2;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    if (first == "help" && args.size() > 1) {
      // After "help", an unknown name falls through to the general overview and still ends with
      // status 0.
      if (const Command* command = Find_Command(args[1])) {
        std::fputs(command->help, stdout);
        return Finish_Output(0);
      }
    }
    Print_Overview(stdout);
    return Finish_Output(0);
  }
  if (first == "--version") {
    std::printf("morvek %s\n", MORVEK_VERSION);
    return Finish_Output(0);
  }
  const Command* command = Find_Command(first);
  if (command == nullptr) {
    std::fprintf(stderr, "morvek: unknown command \"%s\" (see morvek --help)\n", first.c_str());
    return 2;
  }
  Arguments rest(args.begin() + 1, args.end());
  // Help is looked for before the command runs, so asking for it never starts any work.
  if (Asks_For_Help(rest)) {
    std::fputs(command->help, stdout);
    return Finish_Output(0);
  }
  // Only as the sole argument; next to others, "--version" is left for the command to judge.
  if (rest.size() == 1 && rest[0] == "--version") {
    std::printf("morvek %s\n", MORVEK_VERSION);
    return Finish_Output(0);
  }
  try {
    return Finish_Output(command->run(rest));
  } catch (const Usage_Error& e) {
    std::fprintf(stderr, "morvek %s: %s (see morvek %s --help)\n", command->name, e.what(),
                 command->name);
    return 2;
  } catch (const Failure& e) {
    // Results still buffered go out before the message, so that on a shared terminal the error
    // follows the output it interrupted.
    std::fflush(stdout);
    std::fprintf(stderr, "morvek %s: %s\n", command->name, e.what());
    return 1;
  } catch (const morvek::Error& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "morvek %s: %s (error %d from %s)\n", command->name,
                 e.Description().c_str(), e.Number(), e.Source().c_str());
    return 1;
  } catch (const std::exception& e) {
    // The handler for std::exception stands last because handlers are tried in order, and it would
    // take any type derived from it.
    std::fflush(stdout);
    std::fprintf(stderr, "morvek %s: %s\n", command->name, e.what());
    return 1;
  }
}
