// Element text for the XML writers: escaping, and the characters XML 1.0 can carry.
#include "xml/xml_text.hpp"

#include <cstdint>

#include "morvek/error.hpp"

namespace morvek::detail {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool Is_Xml_Char(std::uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at text[i] holding a character XML allows,
// or 0 when the bytes there are no such sequence.
std::size_t Xml_Char_Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return Is_Xml_Char(lead) ? 1 : 0;
  std::size_t length;
  std::uint32_t c;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  return Is_Xml_Char(c) ? length : 0;
}

}  // namespace

bool Xml_Can_Carry(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Xml_Char_Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Xml_Carried_Text(std::string text) {
  if (!Xml_Can_Carry(text)) Raise(error_number::Invalid_Procedure_Call);
  return text;
}

std::string Xml_Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default: {
        const std::size_t length = Xml_Char_Length(text, i);
        if (length == 0) {
          out += kReplacement;
          ++i;
        } else {
          out.append(text.substr(i, length));
          i += length;
        }
        continue;
      }
    }
    ++i;
  }
  return out;
}

}  // namespace morvek::detail
