// Connection strings on the command line, however they are written: every command names
// "the server database" and never repeats the string (it holds a password), and db init
// never makes a file named after it. Before, a string whose first pair was not literally
// "Provider=" was taken for a file name and printed whole.

#include <cstdio>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

const std::string Password = "Secret-Word-42";

class Morvek_Connection_Text : public Tool_Test {
 protected:
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Morvek_Connection_Text, NoCommandRepeatsAConnectionStringOrMakesAFileOfIt) {
  // Nothing listens on port 1: each command fails to connect, as with a server that is down.
  const std::string strings[] = {
      "Host=127.0.0.1;Port=1;Provider=PostgreSQL;Password=" + Password,
      " Provider=PostgreSQL;Host=127.0.0.1;Port=1;Password=" + Password,
      "Provider = PostgreSQL ; Host = 127.0.0.1 ; Port = 1 ; Password = " + Password,
      "PROVIDER=postgresql;HOST=127.0.0.1;PORT=1;PASSWORD='" + Password + "'",
      "Server=127.0.0.1;Port=1;User ID=ann;Password=" + Password,
      "Password=" + Password,
  };
  std::string log = Write("walk.log", Walk_Log());
  Tool_Options here;
  here.directory = dir_.string();
  const std::vector<std::string> before = Files();
  for (const std::string& text : strings) {
    SCOPED_TRACE(text);
    const std::vector<std::vector<std::string>> commands = {
        {"db", "init", text},
        {"stats", "--db", text},
        {"export", "--db", text, "--format", "csv"},
        {"import", log, "--db", text, "--observer", "ann"},
        {"record", "--simulator", "--db", text, "--observer", "ann", "--seconds", "1"},
        {"db", "version", text},
    };
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(args[0] + " " + args[1]);
      Tool_Result r = Run_Tool(args, here);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.out.find(Password), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find(Password), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("the server database"), std::string::npos) << r.err;
    }
    // A connection string given where no database belongs is not repeated either.
    Tool_Result stray = Run_Tool({"stats", "--db", Path("x.db"), text}, here);
    EXPECT_EQ(stray.status, 2);
    EXPECT_EQ(stray.err.find(Password), std::string::npos) << stray.err;
    EXPECT_NE(stray.err.find("unexpected argument (a connection string)"), std::string::npos)
        << stray.err;
  }
  EXPECT_EQ(Files(), before);
  std::printf(
      "reliability: connection strings: %zu spellings through 7 commands, no text with "
      "the password, no file made\n",
      std::size(strings));
}

}  // namespace
}  // namespace morvek::test
