#include "pty_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "command_line.hpp"

namespace morvek::tool {

Pty_Device::Pty_Device() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  const char* name = nullptr;
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      (name = ::ptsname(master_)) == nullptr) {
    int error = errno;
    if (master_ >= 0) ::close(master_);
    throw Failure(std::string("cannot make a pseudo-terminal: ") + std::strerror(error));
  }
  path_ = name;
  slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) {
    int error = errno;
    ::close(master_);
    throw Failure("cannot open " + path_ + ": " + std::strerror(error));
  }
  // A raw line, as a serial port is: no echo back to the sender, no line editing.
  termios tio{};
  if (::tcgetattr(slave_, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B4800);
    ::cfsetospeed(&tio, B4800);
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
}

Pty_Device::~Pty_Device() {
  ::close(slave_);
  ::close(master_);
}

bool Pty_Device::Send_Line(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(master_, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && rest.size() < text.size()) {
      // Part of the line went out: give the reader a moment for the rest.
      pollfd wait{master_, POLLOUT, 0};
      if (::poll(&wait, 1, 100) > 0) continue;
    }
    return false;
  }
  return true;
}

void Pty_Device::Discard_Input() {
  char drained[4096];
  while (::read(master_, drained, sizeof drained) > 0) {
  }
}

bool Pty_Device::Wait_Drained(std::chrono::milliseconds timeout) {
  // What was written reaches the device's buffer a moment later (the kernel moves it
  // over on its own time), so the buffer must stay empty for a while, not once.
  constexpr auto Settled = std::chrono::milliseconds(200);
  auto now = std::chrono::steady_clock::now();
  auto deadline = now + timeout;
  auto empty_since = now;
  bool empty = false;
  for (;;) {
    int waiting = 0;
    if (::ioctl(slave_, FIONREAD, &waiting) != 0) return true;
    now = std::chrono::steady_clock::now();
    if (waiting != 0) {
      empty = false;
    } else if (!empty) {
      empty = true;
      empty_since = now;
    }
    if (empty && now - empty_since >= Settled) return true;
    if (now >= deadline) return false;
    Discard_Input();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace morvek::tool
