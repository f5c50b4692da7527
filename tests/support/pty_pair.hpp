#pragma once
// A real pseudo-terminal: the test writes on the master side what a receiver would send,
// and the library opens the slave side as its serial device.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace morvek::test {

class Pty_Pair {
 public:
  Pty_Pair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name != nullptr) slave_path_ = name;
  }
  ~Pty_Pair() { Close_Master(); }
  Pty_Pair(const Pty_Pair&) = delete;
  Pty_Pair& operator=(const Pty_Pair&) = delete;

  bool Ok() const { return master_ >= 0 && !slave_path_.empty(); }
  const std::string& Slave_Path() const { return slave_path_; }
  int Master() const { return master_; }

  bool Write(std::string_view text) {
    while (!text.empty()) {
      ssize_t n = ::write(master_, text.data(), text.size());
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  void Close_Master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // The line speed the slave side was set to (a pseudo-terminal keeps one termios).
  speed_t Line_Speed() const {
    termios tio{};
    ::tcgetattr(master_, &tio);
    return ::cfgetispeed(&tio);
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

}  // namespace morvek::test
