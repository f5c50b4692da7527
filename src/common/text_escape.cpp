// The text escapes of morvek/text.hpp, one per kind of output. Each walks the text one
// UTF-8 character at a time and copies runs of characters that need nothing in one go,
// since most names and notes need nothing at all.

#include "morvek/text.hpp"

#include "common/utf8_scan.hpp"

namespace morvek {

namespace {

using detail::kReplacement_Character;
using detail::Utf8_At;
using detail::Utf8_Character;

bool Is_Xml_Char(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls `special(out, character, bytes)` for each character for which `is_special` is
// true, or that is no well-formed UTF-8 (then one byte at a time, with a code of 0 and a
// length of 0), and copies everything else as it is.
template <class Is_Special, class Special>
std::string Escaped(std::string_view text, Is_Special is_special, Special special) {
  std::string out;
  out.reserve(text.size());
  std::size_t run = 0;  // where the pending run of plain characters starts
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII, most of any text, needs no decoding.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80 && !is_special(byte)) {
      ++i;
      continue;
    }
    const Utf8_Character c = Utf8_At(text, i);
    if (c.length != 0 && !is_special(c.code)) {
      i += c.length;
      continue;
    }
    out.append(text.substr(run, i - run));
    const std::size_t length = c.length == 0 ? 1 : c.length;
    special(out, c, text.substr(i, length));
    i += length;
    run = i;
  }
  out.append(text.substr(run));
  return out;
}

std::string Xml_Escaped(std::string_view text, bool quotes, bool white_space) {
  const auto is_special = [&](char32_t c) {
    switch (c) {
      case '&':
      case '<':
      case '>':
      case '\r':
        return true;
      case '"':
      case '\'':
        return quotes;
      case '\t':
      case '\n':
        return white_space;
      default:
        return !Is_Xml_Char(c);
    }
  };
  const auto special = [](std::string& out, Utf8_Character c, std::string_view bytes) {
    switch (c.length == 0 ? 0 : c.code) {
      case '&':
        out += "&amp;";
        return;
      case '<':
        out += "&lt;";
        return;
      case '>':
        out += "&gt;";
        return;
      case '\r':
        out += "&#13;";
        return;
      case '"':
        out += "&quot;";
        return;
      case '\'':
        out += "&apos;";
        return;
      case '\t':
        out += "&#9;";
        return;
      case '\n':
        out += "&#10;";
        return;
      default:
        // Every byte of what XML cannot carry, so that U+FFFF (three bytes) gives three.
        for (std::size_t k = 0; k < bytes.size(); ++k) out += kReplacement_Character;
    }
  };
  return Escaped(text, is_special, special);
}

void Append_Hex_Byte(std::string& out, std::string_view prefix, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

}  // namespace

bool Xml_Can_Carry(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII, most of any text, needs no decoding.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80) {
      ++i;
      continue;
    }
    const Utf8_Character c = Utf8_At(text, i);
    if (c.length == 0 || !Is_Xml_Char(c.code)) return false;
    i += c.length;
  }
  return true;
}

std::string Xml_Text(std::string_view text, Xml_Quotes quotes) {
  return Xml_Escaped(text, quotes == Xml_Quotes::Escaped, false);
}

std::string Xml_Attribute(std::string_view text) { return Xml_Escaped(text, true, true); }

std::string Json_String(std::string_view text) {
  return Escaped(
      text, [](char32_t c) { return c < 0x20 || c == '"' || c == '\\'; },
      [](std::string& out, Utf8_Character c, std::string_view) {
        if (c.length == 0) {
          out += kReplacement_Character;
        } else if (c.code == '"' || c.code == '\\') {
          out += '\\';
          out += static_cast<char>(c.code);
        } else {
          Append_Hex_Byte(out, "\\u00", static_cast<unsigned char>(c.code));
        }
      });
}

std::string Csv_Cell(std::string_view text, Csv_Options options) {
  std::string clean = Escaped(
      text, [](char32_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; },
      [](std::string& out, Utf8_Character, std::string_view) { out += kReplacement_Character; });
  const bool guard = options.formula_guard && !clean.empty() &&
                     std::string_view("=+-@\t\r").find(clean.front()) != std::string_view::npos;
  if (!guard && clean.find_first_of(",\"\r\n") == std::string::npos) return clean;
  std::string out = guard ? "\"'" : "\"";
  out.reserve(clean.size() + 4);
  for (char c : clean) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string Terminal_Text(std::string_view text) {
  return Escaped(
      text, [](char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); },
      [](std::string& out, Utf8_Character, std::string_view bytes) {
        for (char b : bytes) Append_Hex_Byte(out, "\\x", static_cast<unsigned char>(b));
      });
}

}  // namespace morvek
