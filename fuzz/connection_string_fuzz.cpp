// Connection strings: any text opens or fails with a morvek::Error, and no error text
// (description or source) ever shows the password the string carries. The password goes
// after the input (with and without a separator) and before it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_string.hpp"

namespace {

constexpr std::string_view kPassword = "Qz7Secret";

// Opening touches only missing paths and plain files (never a device or a pipe that
// would block).
bool Safe_To_Open(const std::string& connection_string) {
  try {
    const auto settings = morvek::detail::Parse_Connection_String(connection_string);
    std::error_code error;
    const auto status = std::filesystem::status(settings.data_source, error);
    return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
  } catch (const morvek::Error&) {
    return true;  // refused before any path is opened
  }
}

void Check_Open(const std::string& connection_string) {
  if (!Safe_To_Open(connection_string)) return;
  try {
    morvek::Connection::Create()->Open(connection_string);
  } catch (const morvek::Error& e) {
    morvek::fuzz::Check(e.Description().find(kPassword) == std::string::npos &&
                            e.Source().find(kPassword) == std::string::npos,
                        "no password in an error text: " + e.Description());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Text that spells the password itself may show it as something else (a file name).
  if (input.find(kPassword) != std::string::npos) return 0;
  const std::string password = "Password=" + std::string(kPassword);
  Check_Open(input + ";" + password);
  Check_Open(input + " " + password);
  Check_Open(password + ";" + input);
  return 0;
}
