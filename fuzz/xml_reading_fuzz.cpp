// Reading XML: any text loads or is refused without harm; whatever loads writes XML that
// loads back to the same reading; and the readers' first-match walk selects the node the
// XPath engine selects.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "xml_selection_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Check_Selections(text, {"//GPS_READING", "//GPS_READING/GMT", "//GPS_READING/LATITUDE",
                                "//GPS_READING/SPEED", "//GPS_READING/LOCKED"});
  auto reading = GPS_Reading::Create();
  try {
    if (reading->Load_From_XML(text).To_Long() != -1) return 0;
  } catch (const Error&) {
    return 0;  // a child that does not convert: refused, and that is all
  }
  const std::string written = reading->XML();
  auto again = GPS_Reading::Create();
  fuzz::Check(again->Load_From_XML(written).To_Long() == -1, "written XML loads");
  fuzz::Check(again->XML() == written, "written XML loads to the same reading");
  return 0;
}
