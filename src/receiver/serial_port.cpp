#include "receiver/serial_port.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "morvek/error.hpp"
#include "morvek/serial_ports.hpp"
#include "receiver/source_socket.hpp"

namespace morvek::detail {
namespace {

[[noreturn]] void Port_Error(const std::string& text) {
  throw Error(error_number::Port, "Morvek.Serial_Port", text);
}

speed_t Speed_Of(int baud) {
  switch (baud) {
    case 50:
      return B50;
    case 75:
      return B75;
    case 110:
      return B110;
    case 134:
      return B134;
    case 150:
      return B150;
    case 200:
      return B200;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 1800:
      return B1800;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 500000:
      return B500000;
    case 576000:
      return B576000;
    case 921600:
      return B921600;
    case 1000000:
      return B1000000;
    default:
      return B0;
  }
}

tcflag_t Size_Flag(int data_bits) {
  switch (data_bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

}  // namespace

Serial_Port::~Serial_Port() { Close(); }

void Serial_Port::Set_Comm_Port(std::int16_t number) {
  if (Port_Open()) Port_Error("Port already open");
  if (number < Serial_Ports::First_Port || number > Serial_Ports::Last_Port)
    Port_Error("Invalid port number");
  comm_port_ = number;
}

void Serial_Port::Set_Settings(std::string_view text) {
  std::optional<Line_Settings> parsed = Parse_Line_Settings(text);
  if (!parsed) Port_Error("Invalid setting");
  if (Port_Open()) Apply_Settings(fd_, *parsed);
  settings_ = *parsed;
  settings_text_ = Format_Line_Settings(*parsed);
}

void Serial_Port::Set_Port_Open(bool open) {
  if (open == Port_Open()) Port_Error(open ? "Port already open" : "Port is not open");
  if (open) {
    Open();
  } else {
    Close();
  }
}

void Serial_Port::Apply_Settings(int fd, const Line_Settings& s) const {
  // Four data bits exist in the settings text but no POSIX line can run them.
  if (s.data_bits < 5) Port_Error("Data bits not supported by this port");
  termios tio{};
  if (tcgetattr(fd, &tio) != 0)
    Port_Error(std::string("Cannot read line state: ") + strerror(errno));
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD | Size_Flag(s.data_bits);
  if (s.parity != 'N') tio.c_cflag |= PARENB;
  if (s.parity == 'O' || s.parity == 'M') tio.c_cflag |= PARODD;
  if (s.parity == 'M' || s.parity == 'S') tio.c_cflag |= CMSPAR;
  // One and a half stop bits: the line sends two except with five data bits, where the
  // hardware sends one and a half for the same flag.
  if (s.stop_tenths > 10) tio.c_cflag |= CSTOPB;
  // VMIN 1 with O_NONBLOCK: an empty line reads as EAGAIN, so a read of 0 means the
  // device has gone (VMIN 0 would make "nothing waiting" read as 0 too).
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  speed_t speed = Speed_Of(s.baud);
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0)
    Port_Error(std::string("Cannot set line state: ") + strerror(errno));
}

void Serial_Port::Open() {
  std::string path = Serial_Ports::Path(comm_port_);
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Port_Error("Cannot open " + path + ": " + strerror(errno));
  // One owner per device, as serial ports are used: a second open fails as "in use".
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    Port_Error("Port already in use: " + path);
  }
  try {
    Apply_Settings(fd, settings_);
  } catch (...) {
    ::close(fd);
    throw;
  }
  Message_Loop& loop = Message_Loop::Current();
  self_ = std::make_shared<Serial_Port*>(this);
  std::weak_ptr<Serial_Port*> self = self_;
  watch_ = loop.Watch_Fd(fd, [self](unsigned events) {
    if (std::shared_ptr<Serial_Port*> port = self.lock()) (*port)->On_Descriptor(events);
  });
  loop_ = loop.Handle();
  fd_ = fd;
}

void Serial_Port::Close() noexcept {
  if (fd_ < 0) return;
  int fd = fd_;
  Message_Loop::Watch_Id watch = watch_;
  Loop_Handle loop = std::move(loop_);
  fd_ = -1;
  watch_ = 0;
  self_.reset();  // the watch no longer reaches this port
  // Closing the descriptor also releases the flock.
  Release_Descriptor(loop, fd, watch);
}

std::string Serial_Port::Input() {
  if (!Port_Open()) Port_Error("Port is not open");
  std::string text;
  char chunk[4096];
  while (text.size() < Max_Input_Per_Read) {
    std::size_t want = std::min(sizeof chunk, Max_Input_Per_Read - text.size());
    ssize_t n = ::read(fd_, chunk, want);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Nothing waits. A hang-up reported with nothing to read means the device is gone.
      if (hangup_seen_) Close();
      break;
    }
    // End of file, EIO (the other end of a terminal closed) or another read error: the
    // device has vanished. Close quietly; the silence shows as no data.
    Close();
    break;
  }
  hangup_seen_ = false;
  return text;
}

void Serial_Port::On_Descriptor(unsigned events) {
  hangup_seen_ = (events & (Fd_Hangup | Fd_Error)) != 0;
  // The owner may end this port (and itself) from inside the notification: nothing
  // below may touch members, so the callback runs from a local copy.
  std::function<void()> notify = notify_;
  if (notify) {
    notify();
  } else {
    Input();
  }
}

}  // namespace morvek::detail
