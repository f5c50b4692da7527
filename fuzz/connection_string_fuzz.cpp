// Connection strings: any text opens or fails with a morvek::Error, and no error text
// (description or source) ever shows the password the string carries. The password goes
// after the input (with and without a separator) and before it.
//
// A PostgreSQL string never goes to the network here (a fuzzed host list could wait for
// many connection timeouts): its parameters are prepared as for a connection, and each
// value is put into the texts libpq writes about values, which must come out without the
// password after the library's redaction.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_string.hpp"
#include "storage/engine_registry.hpp"
#if MORVEK_WITH_POSTGRES
#include "storage/postgres/postgres_engine.hpp"
#include "storage/postgres/postgres_entry.hpp"
#endif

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

void Check_Text(const std::string& text) {
  morvek::fuzz::Check(text.find(kPassword) == std::string::npos,
                      "no password in an error text: " + text);
}

#if MORVEK_WITH_POSTGRES
bool Names_Postgres(const std::string& connection_string) {
  try {
    const auto settings = morvek::detail::Parse_Connection_String(connection_string);
    return morvek::detail::Engine_For_Provider(settings.provider) ==
           &morvek::detail::Postgres_Engine_Entry();
  } catch (const morvek::Error&) {
    return false;  // refused while parsing: Open below shows that error
  }
}

void Check_Postgres(const std::string& connection_string) {
  try {
    const auto settings = morvek::detail::Parse_Connection_String(connection_string);
    const auto prepared =
        morvek::detail::Prepare_Postgres_Parameters(settings, "Morvek.Connection");
    for (const auto& [keyword, value] : prepared.parameters) {
      if (keyword == "password" || keyword == "sslpassword") continue;
      // The shapes of libpq's texts that quote a value.
      Check_Text(prepared.redaction.Apply("could not translate host name \"" + value +
                                          "\" to address: Name or service not known"));
      Check_Text(prepared.redaction.Apply("invalid " + keyword + " value: \"" + value + "\""));
      Check_Text(prepared.redaction.Apply("FATAL:  database \"" + value + "\" does not exist"));
    }
  } catch (const morvek::Error& e) {
    Check_Text(e.Description());
    Check_Text(e.Source());
  }
}

#endif

void Check_Open(const std::string& connection_string) {
#if MORVEK_WITH_POSTGRES
  if (Names_Postgres(connection_string)) {
    Check_Postgres(connection_string);
    return;
  }
#endif
  if (!Safe_To_Open(connection_string)) return;
  try {
    morvek::Connection::Create()->Open(connection_string);
  } catch (const morvek::Error& e) {
    Check_Text(e.Description());
    Check_Text(e.Source());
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
