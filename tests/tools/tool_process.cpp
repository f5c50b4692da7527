/*
 * Runs the command in a child process joined to the test by pipes, or by a pseudo-terminal for
 * standard error, and gathers its output as it arrives. The constructor starts the child;
 * First_Line, Wait_For_Err and Finish then loop over Pump, which moves data in both directions,
 * and Exited, which collects the exit status. They share result_, so output read during one wait
 * is still there for the next. Feeding input and reading output in the same loop keeps the child
 * from stalling on a full pipe while the test waits for it.
 */
#include "tool_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace morvek::test {
namespace {

void Non_Blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Appends what `fd` holds; closes it (-1) at its end.
void Drain(int& fd, std::string& into) {
  // A stream that has already ended is marked -1, so callers may drain it again on each pass.
  if (fd < 0) return;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing more to read for now, but the other side is still open, so the descriptor is kept
    // for the next pass.
    if (n < 0 && errno == EAGAIN) return;
    ::close(fd);  // end of file, or EIO: the terminal's other side closed
    fd = -1;
    return;
  }
}

}  // namespace

// The deadline counts from here, so time spent in First_Line or Wait_For_Err shortens what Finish
// has left. If a pipe cannot be made, pid_ stays -1 and Finish returns the default status of -1.
Tool_Process::Tool_Process(const std::vector<std::string>& args, Tool_Options options)
    : input_(std::move(options.input)),
      deadline_(std::chrono::steady_clock::now() + options.timeout) {
  int in[2], out[2], err[2] = {-1, -1};
  // Close-on-exec keeps the command from inheriting the spare ends. Holding the write end of its
  // own standard input, it would never see that input end. The copies dup2 makes do not carry the
  // flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
  std::string terminal;
  if (options.stderr_terminal) {
    err[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(err[0]);
    ::unlockpt(err[0]);
    terminal = ::ptsname(err[0]);
  } else if (::pipe2(err, O_CLOEXEC) != 0) {
    return;
  }
  // argv points into these strings, so the list must be complete before the pointers are taken and
  // must outlive the exec.
  std::vector<std::string> argv_text{MORVEK_COMMAND};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    // Removal comes before setting, so a name in both lists ends up set.
    for (const std::string& name : options.unset_env) ::unsetenv(name.c_str());
    for (const auto& [name, value] : options.set_env) ::setenv(name.c_str(), value.c_str(), 1);
    // Status 126 means the child's setup failed, 127 that the command could not be started. _exit
    // leaves the test program's exit handlers and buffered output alone in the child.
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    int err_fd = options.stderr_terminal ? ::open(terminal.c_str(), O_RDWR | O_NOCTTY) : err[1];
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err_fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // While the parent held a write end, its reads would never reach the end of the output. It never
  // opens the terminal's other side, so that case has nothing to close.
  if (!options.stderr_terminal) ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  Non_Blocking(in_);
  Non_Blocking(out_);
  Non_Blocking(err_);
  // Closing at once lets a command that reads standard input see its end instead of waiting.
  if (input_.empty()) {
    ::close(in_);
    in_ = -1;
  }
}

Tool_Process::~Tool_Process() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

void Tool_Process::Pump(std::chrono::milliseconds wait) {
  // poll ignores negative descriptors, so streams that have ended can keep their places.
  pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
  ::poll(fds, 3, static_cast<int>(wait.count()));
  Drain(out_, result_.out);
  Drain(err_, result_.err);
  if (in_ >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
    ssize_t n = ::write(in_, input_.data() + input_sent_, input_.size() - input_sent_);
    // A pipe may take only part of the input: after 65536 of 100000 bytes, the next pass goes on
    // from byte 65536.
    if (n > 0) input_sent_ += static_cast<std::size_t>(n);
    if ((n < 0 && errno != EAGAIN) || input_sent_ == input_.size()) {
      ::close(in_);
      in_ = -1;
    }
  }
}

bool Tool_Process::Exited() {
  // A process can be waited for only once, so the result is remembered.
  if (exited_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  exited_ = true;
  // For example, SIGKILL (9) gives 137.
  result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

std::string Tool_Process::First_Line(std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  // Exit alone does not end the wait, since output may still sit in the pipe; the stream must have
  // ended too.
  while (result_.out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until &&
         !(Exited() && out_ < 0))
    Pump(std::chrono::milliseconds(20));
  std::size_t end = result_.out.find('\n');
  return end == std::string::npos ? "" : result_.out.substr(0, end);
}

bool Tool_Process::Wait_For_Err(const std::string& text, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (result_.err.find(text) == std::string::npos && std::chrono::steady_clock::now() < until &&
         !(Exited() && err_ < 0))
    Pump(std::chrono::milliseconds(20));
  return result_.err.find(text) != std::string::npos;
}

void Tool_Process::Signal(int number) {
  // Once the process has been waited for, its number may belong to another one.
  if (pid_ > 0 && !exited_) ::kill(pid_, number);
}

Tool_Result Tool_Process::Finish() {
  if (pid_ <= 0) return result_;
  while (!Exited()) {
    // After the kill the loop goes on until Exited has collected the process, so a timed-out run
    // reports 137 along with timed_out.
    if (std::chrono::steady_clock::now() >= deadline_) {
      result_.timed_out = true;
      ::kill(pid_, SIGKILL);
    }
    Pump(std::chrono::milliseconds(20));
  }
  // What the process wrote before it ended; a terminal's side reads as ended (EIO) once
  // the process has closed it.
  for (int pass = 0; pass < 50 && (out_ >= 0 || err_ >= 0); ++pass)
    Pump(std::chrono::milliseconds(10));
  return result_;
}

Tool_Result Run_Tool(const std::vector<std::string>& args, Tool_Options options) {
  Tool_Process process(args, std::move(options));
  return process.Finish();
}

// Empty lines inside the text are kept: "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a"
// and an empty text gives no lines.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace morvek::test
