// Event XML: any text loads or is refused without harm; whatever loads writes XML that
// loads back to the same event (names, observers and notes exactly, CRs included); the
// first-match walk agrees with the XPath engine.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "xml_selection_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Check_Selections(text, {"//GEOCODED_EVENT", "//GEOCODED_EVENT/NAME",
                                "//GEOCODED_EVENT/NOTES", "//GEOCODED_EVENT/GPS_READING"});
  auto event = Geocoded_Event::Create();
  try {
    if (event->Load_From_XML(text).To_Long() != -1) return 0;
  } catch (const Error&) {
    return 0;
  }
  const std::string written = event->XML();
  auto again = Geocoded_Event::Create();
  fuzz::Check(again->Load_From_XML(written).To_Long() == -1, "written XML loads");
  fuzz::Check(again->Name() == event->Name() && again->Observer() == event->Observer() &&
                  again->Notes() == event->Notes(),
              "text fields round-trip");
  fuzz::Check(again->XML() == written, "written XML loads to the same event");
  return 0;
}
