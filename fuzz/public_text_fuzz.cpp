// The public value helpers on any text: ISO 8601 text parses or gives nothing, and what
// parses writes a text that reads back as the same millisecond; each escape gives what its
// reader takes (XML that XML can carry, no control bytes on a terminal, none but TAB, CR
// and LF in a CSV cell, none at all in a JSON string).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "morvek/text.hpp"
#include "morvek/time.hpp"

namespace {

bool Has_Byte_Below_Space(std::string_view text, std::string_view allowed) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && allowed.find(c) == std::string_view::npos)
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const std::optional<Iso_8601_Time> time = Parse_Iso_8601(text)) {
    const std::string written = Iso_8601_Text(time->serial, Iso_Precision::Milliseconds);
    const std::optional<Iso_8601_Time> back = Parse_Iso_8601(written);
    fuzz::Check(back && back->serial == time->serial, "ISO text reads back: " + written);
  }

  const std::string element = Xml_Text(text, Xml_Quotes::As_They_Are);
  fuzz::Check(Xml_Can_Carry(element), "XML element text is carried");
  fuzz::Check(element.find('<') == std::string::npos, "no markup in element text");
  const std::string attribute = Xml_Attribute(text);
  fuzz::Check(Xml_Can_Carry(attribute), "XML attribute text is carried");
  fuzz::Check(attribute.find_first_of("<\"'\t\n\r") == std::string::npos,
              "nothing an attribute normalises or ends on");
  fuzz::Check(!Has_Byte_Below_Space(Json_String(text), ""), "no control byte in JSON");
  fuzz::Check(!Has_Byte_Below_Space(Csv_Cell(text), "\t\r\n"), "no control byte in CSV");
  const std::string shown = Terminal_Text(text);
  fuzz::Check(!Has_Byte_Below_Space(shown, "") && shown.find('\x7f') == std::string::npos,
              "no control byte on a terminal");
  return 0;
}
