/*
 * Resolves a port number to a device path: an assigned path wins, and a number without one gets a
 * default name computed from it. The one table is shared by all threads, so each access to it
 * holds the mutex.
 */
#include "morvek/serial_ports.hpp"

#include <map>
#include <mutex>

#include "morvek/error.hpp"

namespace morvek {
namespace {

// The assignment table is process-wide: device paths belong to the machine.
struct Port_Table {
  std::mutex mutex;
  std::map<std::int16_t, std::string> paths;
};

Port_Table& Table() {
  static Port_Table table;
  return table;
}

void Check_Number(std::int16_t number) {
  if (number < Serial_Ports::First_Port || number > Serial_Ports::Last_Port)
    Raise(error_number::Invalid_Procedure_Call);
}

}  // namespace

void Serial_Ports::Assign(std::int16_t number, const std::string& path) {
  Check_Number(number);
  if (path.empty()) Raise(error_number::Invalid_Procedure_Call);
  std::lock_guard lock(Table().mutex);
  Table().paths[number] = path;
}

std::string Serial_Ports::Path(std::int16_t number) {
  Check_Number(number);
  {
    std::lock_guard lock(Table().mutex);
    auto it = Table().paths.find(number);
    if (it != Table().paths.end()) return it->second;
  }
  // Port numbers start at 1 but the device names at 0, so port 1 without an assignment gives
  // "/dev/ttyS0".
  return "/dev/ttyS" + std::to_string(number - 1);
}

void Serial_Ports::Clear(std::int16_t number) {
  std::lock_guard lock(Table().mutex);
  Table().paths.erase(number);
}

void Serial_Ports::Clear() {
  std::lock_guard lock(Table().mutex);
  Table().paths.clear();
}

}  // namespace morvek
