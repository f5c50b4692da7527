#include "serial_device.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "morvek/serial_ports.hpp"

namespace morvek::tool {

void Check_Serial_Device(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot open " + path + ": " + std::strerror(errno));
  bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  if (!terminal) throw Failure("cannot open " + path + ": not a serial device");
}

std::string Choose_Serial_Device(const Command_Line& line, GPS& gps, int fallback_port) {
  if (line.Has("--device") && line.Has("--port"))
    throw Usage_Error("give --device or --port, not both");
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
