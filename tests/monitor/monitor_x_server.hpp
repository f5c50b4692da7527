#pragma once
// The X side of the monitor window tests: an Xvfb server of their own, shell commands
// (xdotool, import) run against it, and a second client connection that plays the window
// manager.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>

// Xlib last: its macros (None, Bool, Status, ...) must not meet other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace morvek::test {

// Sets an environment variable for one scope and puts the old value back.
class Scoped_Env {
 public:
  Scoped_Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Scoped_Env() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  Scoped_Env(const Scoped_Env&) = delete;
  Scoped_Env& operator=(const Scoped_Env&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An Xvfb server of the test's own. Display numbers are drawn at random from a high range,
// away from the low numbers a parallel test's server (or one shutting down, which removes
// its socket file) may hold; Xvfb reports on a pipe when it is ready.
class Xvfb_Server {
 public:
  Xvfb_Server() {
    std::random_device random;
    for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt) {
      int number = 100 + static_cast<int>(random() % 900);
      std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (::access(lock.c_str(), F_OK) == 0 || ::access(socket.c_str(), F_OK) == 0) continue;
      if (Start(number)) name_ = ":" + std::to_string(number);
    }
  }
  ~Xvfb_Server() { Stop(); }
  Xvfb_Server(const Xvfb_Server&) = delete;
  Xvfb_Server& operator=(const Xvfb_Server&) = delete;

  // ":N", or "" when no server runs.
  const std::string& Name() const { return name_; }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  // Starts Xvfb on `number` and waits until it is ready; false (and no server) when it
  // exits or stays silent.
  bool Start(int number) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return false;
    std::string display = ":" + std::to_string(number);
    std::string write_fd = std::to_string(pipe_fds[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no stray server when a test process dies
      ::close(pipe_fds[0]);
      int null_fd = ::open("/dev/null", O_RDWR);
      ::dup2(null_fd, STDOUT_FILENO);
      ::dup2(null_fd, STDERR_FILENO);
      ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", write_fd.c_str(), "-screen", "0",
               "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string reported;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd p{pipe_fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      if (::read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
      reported += c;
    }
    ::close(pipe_fds[0]);
    if (reported == std::to_string(number)) return true;
    Stop();
    return false;
  }

  pid_t pid_ = -1;
  std::string name_;
};

// Runs a shell command with the test's DISPLAY; returns its output (trailing newline cut)
// or nullopt when it failed.
inline std::optional<std::string> Shell(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  int status = ::pclose(pipe);
  if (status != 0) return std::nullopt;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Opens a second connection to the test's server, as a window manager or a user would.
class X_Connection {
 public:
  X_Connection() : display_(XOpenDisplay(nullptr)) {}
  ~X_Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  X_Connection(const X_Connection&) = delete;
  X_Connection& operator=(const X_Connection&) = delete;
  Display* Get() const { return display_; }

  // The window manager's close request.
  void Send_Delete_Window(Window xid) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, xid, False, NoEventMask, &event);
    XSync(display_, False);
  }

  // Width and height of the window's first _NET_WM_ICON image (0, 0 when it has none).
  std::pair<unsigned long, unsigned long> Icon_Size(Window xid) const {
    Atom actual_type;
    int actual_format;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::pair<unsigned long, unsigned long> size{0, 0};
    if (XGetWindowProperty(display_, xid, XInternAtom(display_, "_NET_WM_ICON", False), 0, 2, False,
                           XA_CARDINAL, &actual_type, &actual_format, &items, &remaining,
                           &data) == Success &&
        data != nullptr && items == 2) {
      auto* values = reinterpret_cast<unsigned long*>(data);
      size = {values[0], values[1]};
    }
    if (data != nullptr) XFree(data);
    return size;
  }

 private:
  Display* display_;
};

}  // namespace morvek::test
