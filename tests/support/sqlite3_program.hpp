#pragma once
// Debian's sqlite3 program, for a look at a database file that goes through neither the
// library nor its SQLite connection settings.

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace morvek::test {

// Runs `sql` with the sqlite3 program on `path`; returns its output ("a|b" rows, one per
// line, floats as the program writes them: "1.0") and throws when the program fails.
inline std::string Sqlite3(const std::string& path, const std::string& sql) {
  auto quote = [](const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  const std::string command = "sqlite3 -batch " + quote(path) + " " + quote(sql) + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("cannot run sqlite3");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe.release());
  if (status != 0) throw std::runtime_error("sqlite3 failed: " + out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace morvek::test
