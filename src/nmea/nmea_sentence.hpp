#pragma once
// The frame of one NMEA 0183 sentence: its identifier, its checksum suffix, and its first
// fields. Nothing here allocates, and the work is bounded by the sentence's length.

#include <cstddef>
#include <string_view>

namespace morvek::detail {

// The value of a hexadecimal digit (either case), or -1 for any other character.
inline int Hex_Value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Field 0: the text up to the first "," (the whole text when there is none).
std::string_view Nmea_Identifier(std::string_view sentence) noexcept;

// The talker of an RMC identifier: "GN" for "$GNRMC". Only "$", two capital letters A-Z
// and "RMC" make one; for anything else (also "$gprmc", "$GPRMC*4B") the result is empty.
std::string_view Rmc_Talker(std::string_view identifier) noexcept;

// True when the sentence ends in a checksum suffix: "*" and two hexadecimal digits,
// either case ("*7B", "*7b").
bool Has_Checksum_Suffix(std::string_view sentence) noexcept;
// The sentence without its checksum suffix (unchanged when it has none).
std::string_view Without_Checksum_Suffix(std::string_view sentence) noexcept;
// True when the sentence has a checksum suffix whose value is the exclusive-or of the
// characters between the leading "$" (or "!") and the "*"; false without a suffix.
bool Checksum_Matches(std::string_view sentence) noexcept;

// The first fields of a sentence, split at ",": empty fields count, nothing is trimmed.
// Fields after the first Capacity are not split, only counted.
struct Nmea_Fields {
  static constexpr std::size_t Capacity = 14;  // identifier to NMEA 4.1's navigational status
  std::size_t count = 0;                       // every field, also those past Capacity

  // Field i when the sentence has it, else empty (test `count` to tell the two apart).
  std::string_view operator[](std::size_t i) const noexcept {
    return i < count && i < Capacity ? std::string_view(field[i].text, field[i].size)
                                     : std::string_view();
  }

  // Where each field lies; only the first min(count, Capacity) are set. (A plain array
  // left uninitialised: clearing it would cost a third of the split; the split writes
  // into the caller's object, so the unset slots are never copied.)
  struct Span {
    const char* text;
    std::size_t size;
  };
  Span field[Capacity];
  bool Has(std::size_t i) const noexcept { return i < count; }
};
void Split_First_Fields(std::string_view text, Nmea_Fields& out) noexcept;
inline Nmea_Fields Split_First_Fields(std::string_view text) noexcept {
  Nmea_Fields fields;
  Split_First_Fields(text, fields);
  return fields;
}

}  // namespace morvek::detail
