#pragma once
// The sub-commands of the `morvek` demo host. Each returns the process exit code.

#include <string>
#include <vector>

namespace morvek::tool {

using Arguments = std::vector<std::string>;

int Demo_Command(const Arguments& args);
int Create_Database_Command(const Arguments& args);
int Decode_Command(const Arguments& args);
int Monitor_Command(const Arguments& args);

// The value after `--name` in args, or `fallback` when it is not given.
std::string Option(const Arguments& args, const std::string& name, const std::string& fallback);
bool Flag(const Arguments& args, const std::string& name);

}  // namespace morvek::tool
