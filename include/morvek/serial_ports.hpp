#pragma once
// morvek::Serial_Ports: which device path a serial port number names. Port N is
// /dev/ttyS<N-1> unless a host (or a test, with a pseudo-terminal) assigns another path.
// Port numbers run from 1 to 16. The table is shared by the whole process (a device
// belongs to the machine, not to a thread); it is safe to use from any thread.
//
// Example:
//   morvek::Serial_Ports::Assign(3, "/dev/ttyUSB0");  // GPS.CommPort = 3 now opens it

#include <cstdint>
#include <string>
#include "morvek/export.hpp"

namespace morvek {

struct MORVEK_EXPORT Serial_Ports {
  static constexpr std::int16_t First_Port = 1;
  static constexpr std::int16_t Last_Port = 16;

  // Makes port `number` name `path`. Raises error 5 for a number outside 1..16 or an
  // empty path. Ports already open keep the device they opened.
  static void Assign(std::int16_t number, const std::string& path);
  // The device path of port `number`: the assigned one, else "/dev/ttyS<number-1>".
  // Raises error 5 for a number outside 1..16.
  static std::string Path(std::int16_t number);
  // Forgets one assignment, or all of them.
  static void Clear(std::int16_t number);
  static void Clear();
};

}  // namespace morvek
