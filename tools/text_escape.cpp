/*
 * Cleans and quotes text for XML, JSON and CSV. The input is cut into valid UTF-8 characters, with
 * U+FFFD standing in for each bad byte, and each writer then applies its format's rules to those
 * pieces. CSV cleans the whole text first and scans it afterwards.
 */
#include "text_escape.hpp"

#include <cstdint>
#include <cstdio>

namespace morvek::tool {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at text[at] (0 when the byte starts none).
std::size_t Sequence_Length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong
  // forms, so they get length 0.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3 A9
  // that is 3, then 3 << 6 | 0x29 = 0xE9.
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 a
  // three-byte sequence must reach.
  static constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Calls `emit(character_bytes)` for each character of valid UTF-8, U+FFFD for bad bytes.
template <class Emit>
void For_Each_Character(std::string_view text, Emit emit) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = Sequence_Length(text, at);
    if (length == 0) {
      emit(Replacement);
      // Stepping a single byte lets decoding resume at the next good character: E2 82 41 yields
      // two U+FFFD and then "A".
      ++at;
    } else {
      emit(text.substr(at, length));
      at += length;
    }
  }
}

}  // namespace

std::string Valid_Utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  For_Each_Character(text, [&](std::string_view c) { out += c; });
  return out;
}

std::string Xml_Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  For_Each_Character(text, [&](std::string_view c) {
    // Pieces are never empty, so c[0] exists, and a multi-byte lead cannot equal one of these
    // ASCII cases.
    switch (c[0]) {
      case '&':
        out += "&amp;";
        return;
      case '<':
        out += "&lt;";
        return;
      case '>':
        out += "&gt;";
        return;
      case '"':
        out += "&quot;";
        return;
      case '\'':
        out += "&apos;";
        return;
      case '\t':
      case '\n':
      case '\r':
        out += c;
        return;
      default:
        // Without the cast, a platform with signed char would see lead bytes as negative and
        // replace every non-ASCII character.
        out += static_cast<unsigned char>(c[0]) < 0x20 ? Replacement : c;
    }
  });
  return out;
}

std::string Json_Quoted(std::string_view text) {
  std::string out = "\"";
  For_Each_Character(text, [&](std::string_view c) {
    unsigned char first = static_cast<unsigned char>(c[0]);
    if (c[0] == '"' || c[0] == '\\') {
      out += '\\';
      out += c[0];
    } else if (first < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", first);
      out += escape;
    } else {
      out += c;
    }
  });
  out += '"';
  return out;
}

std::string Csv_Field(std::string_view text) {
  std::string clean = Valid_Utf8(text);
  if (clean.find_first_of(",\"\r\n") == std::string::npos) return clean;
  std::string out = "\"";
  for (char c : clean) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace morvek::tool
