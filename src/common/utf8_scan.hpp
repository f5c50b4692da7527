#pragma once
// Walking UTF-8 text one character at a time, for the text escapes: each writer decides
// per character what its output can carry.

#include <cstddef>
#include <string_view>

namespace morvek::detail {

inline constexpr std::string_view kReplacement_Character = "\xEF\xBF\xBD";  // U+FFFD

// One character of UTF-8 text: its length in bytes (1 to 4) and its code point, or a
// length of 0 when the bytes at that place start no well-formed sequence.
struct Utf8_Character {
  std::size_t length = 0;
  char32_t code = 0;
};

// The character at text[at] (at < text.size()). Ill-formed: a stray continuation byte, a
// lead byte C0, C1 or F5 to FF, an overlong form, an encoded surrogate, a code point past
// U+10FFFF, or a sequence cut short by the end of the text or by another byte.
inline Utf8_Character Utf8_At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  char32_t code;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(at + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {};
    code = (code << 6) | (b & 0x3F);
  }
  return {length, code};
}

}  // namespace morvek::detail
