#include "serial_device.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "morvek/error.hpp"
#include "morvek/serial_ports.hpp"

namespace morvek::tool {

void Check_Serial_Device(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot open " + path + ": " + std::strerror(errno));
  bool terminal = ::isatty(fd) == 1;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!terminal)
    throw Failure("cannot open " + path + ": not a serial device" +
                  (regular ? " (--device file://" + path + " reads it as a log)" : ""));
}

bool Names_Source(const std::string& device) {
  for (const char* scheme : {"tcp://", "udp://", "gpsd://", "file://"})
    if (device.rfind(scheme, 0) == 0) return true;
  // Standard input, or a log with its rate ("walk.nmea?rate=10"). A file named alone is
  // taken for a device, as it always was (file://PATH reads it as a log).
  const std::size_t rate = device.rfind("?rate=");
  std::string path = device.substr(0, rate);
  if (path == "-") return true;
  struct stat st {};
  return rate != std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

std::string Choose_Source(const std::string& device, GPS& gps) {
  try {
    gps.Set_Source(device);
  } catch (const Error&) {
    throw Usage_Error("bad --device value \"" + device +
                      "\": not tcp://HOST:PORT, udp://[ADDR]:PORT, gpsd://HOST[:PORT], a log "
                      "file (with ?rate=R or ?rate=max) or -");
  }
  if (device.rfind("tcp://", 0) != 0 && device.rfind("udp://", 0) != 0 &&
      device.rfind("gpsd://", 0) != 0) {
    std::string path = device.rfind("file://", 0) == 0 ? device.substr(7) : device;
    path = path.substr(0, path.rfind("?rate="));
    if (path == "-") return device;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure("cannot read " + path + ": " + std::strerror(errno));
    ::close(fd);
  }
  return device;
}

}  // namespace

std::string Choose_Serial_Device(const Command_Line& line, GPS& gps, int fallback_port) {
  if (line.Has("--device") && line.Has("--port"))
    throw Usage_Error("give --device or --port, not both");
  if (std::optional<std::string> device = line.Value("--device"); device && Names_Source(*device))
    return Choose_Source(*device, gps);
  std::int16_t port = static_cast<std::int16_t>(line.Whole_Number(
      "--port", fallback_port, Serial_Ports::First_Port, Serial_Ports::Last_Port));
  if (std::optional<std::string> device = line.Value("--device")) {
    if (device->empty()) throw Usage_Error("--device must not be empty");
    Serial_Ports::Assign(port, *device);
  }
  std::string path = Serial_Ports::Path(port);
  Check_Serial_Device(path);
  gps.Set_CommPort(port);
  return path;
}

int Choose_Baud(const Command_Line& line, GPS& gps) {
  if (!gps.Source().empty()) {
    if (line.Has("--baud")) throw Usage_Error("--baud goes with a serial device, not a source");
    return 0;
  }
  const std::string baud =
      line.Choice("--baud", "4800", {"4800", "9600", "19200", "38400", "57600", "115200"});
  gps.Set_Settings(baud + ",N,8,1");
  return std::stoi(baud);
}

int Choose_Sentence_Rules(const Command_Line& line, GPS& gps) {
  const int rules = static_cast<int>(line.Whole_Number("--rules", 2, 0, 2));
  gps.Set_Sentence_Rules(rules);
  return rules;
}

bool Port_Open(const GPS& gps) {
  return gps.Window().Get("Button_Disable").To_Object().Get("Visible").To_Boolean();
}

}  // namespace morvek::tool
