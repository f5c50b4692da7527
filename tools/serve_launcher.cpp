// morvek serve (and morvek units), as the morvek program runs them: in place of this
// process, the program morvek-serve beside it (the same commands, with the HTTP server and
// the field units' tokens). The server's library and what it brings (OpenSSL, brotli) are
// thereby loaded for these alone; every other command starts without them, at about half
// the memory.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "commands.hpp"
#include "serve_help.hpp"
#include "units_help.hpp"

namespace morvek::tool {
namespace {

// The folder of this program ("" when it cannot be told).
std::string Own_Folder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string text(path, static_cast<std::size_t>(n));
  return text.substr(0, text.rfind('/') + 1);
}

int Run_In_Serve_Program(const char* command, const Arguments& args) {
  const std::string program = Own_Folder() + "morvek-serve";
  std::vector<std::string> words = {program, command};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  ::execv(program.c_str(), argv.data());
  throw Failure("cannot run " + program + ": " + std::strerror(errno));
}

int Run_Serve(const Arguments& args) { return Run_In_Serve_Program("serve", args); }
int Run_Units(const Arguments& args) { return Run_In_Serve_Program("units", args); }

}  // namespace

const Command Serve_Command{"serve", Serve_Summary, Serve_Help, Run_Serve};
const Command Units_Command{"units", Units_Summary, Units_Help, Run_Units};

}  // namespace morvek::tool
