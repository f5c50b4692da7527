#pragma once
// The sub-commands of `morvek`. Each returns the process exit status: 0 on success; it
// throws Usage_Error for a mistake on the command line (status 2) and Failure or
// morvek::Error for a failure while it runs (status 1). Only the result goes to standard
// output; messages, summaries and progress go to standard error.

#include "command_line.hpp"

namespace morvek::tool {

struct Command {
  const char* name;
  const char* summary;  // one line for `morvek --help`
  const char* help;     // the text of `morvek NAME --help`, starting with its usage lines
  int (*run)(const Arguments& args);
};

extern const Command Decode_Command;
extern const Command Import_Command;
extern const Command Record_Command;
extern const Command Replay_Command;
extern const Command Export_Command;
extern const Command Stats_Command;
extern const Command Db_Command;
extern const Command Create_Db_Command;
extern const Command Monitor_Command;
extern const Command Demo_Command;
extern const Command View_Command;
extern const Command Serve_Command;
extern const Command Units_Command;
extern const Command Fences_Command;

}  // namespace morvek::tool
