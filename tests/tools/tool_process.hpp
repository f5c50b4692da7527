#pragma once
// The built `morvek` command run as a process, as a user runs it: arguments, standard
// input, and its standard output, standard error and exit status collected. Standard error
// may be a pseudo-terminal, to see what the command shows a person at a terminal.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace morvek::test {

struct Tool_Result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output
  std::string err;  // standard error
  bool timed_out = false;
};

struct Tool_Options {
  std::string input;                   // standard input (empty: an empty input)
  bool stderr_terminal = false;        // standard error on a pseudo-terminal
  std::vector<std::string> unset_env;  // e.g. "DISPLAY"
  std::vector<std::pair<std::string, std::string>> set_env;  // names and values
  std::string directory;           // the working folder (empty: the test's own)
  long long file_size_limit = -1;  // RLIMIT_FSIZE in bytes (-1: unchanged)
  std::chrono::milliseconds timeout{60000};
};

inline Tool_Options Input(std::string text) {
  Tool_Options options;
  options.input = std::move(text);
  return options;
}
inline Tool_Options Stderr_On_Terminal() {
  Tool_Options options;
  options.stderr_terminal = true;
  return options;
}
inline Tool_Options Without_Env(std::string name) {
  Tool_Options options;
  options.unset_env.push_back(std::move(name));
  return options;
}

// A running `morvek`: its output is collected while it runs.
class Tool_Process {
 public:
  explicit Tool_Process(const std::vector<std::string>& args, Tool_Options options = {});
  ~Tool_Process();  // kills the process if it still runs
  Tool_Process(const Tool_Process&) = delete;
  Tool_Process& operator=(const Tool_Process&) = delete;

  // Collects output until standard output holds a complete first line, or the timeout;
  // returns that line ("" when none came).
  std::string First_Line(std::chrono::milliseconds timeout);
  // Collects output until `text` shows on standard error, or the timeout.
  bool Wait_For_Err(const std::string& text, std::chrono::milliseconds timeout);
  // What standard error holds so far (after First_Line or Wait_For_Err).
  const std::string& Err_So_Far() const { return result_.err; }
  void Signal(int number);
  // Waits for the end (killing the process at the timeout) and returns what it did.
  Tool_Result Finish();

 private:
  // One poll pass: feeds standard input, reads standard output and error.
  void Pump(std::chrono::milliseconds wait);
  bool Exited();

  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string input_;
  std::size_t input_sent_ = 0;
  Tool_Result result_;
  std::chrono::steady_clock::time_point deadline_;
  bool exited_ = false;
};

// Runs `morvek args...` to the end.
Tool_Result Run_Tool(const std::vector<std::string>& args, Tool_Options options = {});

// The lines of a text (a last line without its end counts).
std::vector<std::string> Lines_Of(const std::string& text);

}  // namespace morvek::test
