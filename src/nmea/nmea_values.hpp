#pragma once
// Field readers of the complete-fix decoder: each reads one field of a sentence exactly
// (coordinates as the double nearest their decimal value, times to the millisecond) and
// returns false, leaving `out` alone, for a field that is empty or does not read. None
// allocates or throws.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nmea/nmea_field_readers.hpp"

namespace morvek::detail::nmea_values {

// The fields of a sentence split at ",", the checksum suffix taken off first. Fields
// past Capacity are counted only (GSV with four satellites and a signal id has 22).
struct Split_Sentence {
  static constexpr std::size_t Capacity = 32;
  std::size_t count = 0;  // every field, also those past Capacity
  const char* text = nullptr;
  // Field i starts at text + start[i] and ends one before text + start[i + 1]; set for
  // i <= min(count, Capacity) only (the split writes just those: clearing the rest would
  // cost more than splitting a short sentence). The last slot takes the starts past
  // Capacity, so that the split stores without a test.
  std::size_t start[Capacity + 2];

  std::string_view operator[](std::size_t i) const noexcept {
    return i < count && i < Capacity
               ? std::string_view(text + start[i], start[i + 1] - 1 - start[i])
               : std::string_view();
  }
};
// Splits `body` into `out` and returns the exclusive-or of all its characters (the
// checksum of a sentence is that of the text between "$" and "*"): one pass, sixteen
// characters at a time with SSE2, else (and always in the _Portable form, which the
// tests hold it to) eight at a time in a 64-bit word.
std::uint8_t Split_And_Xor(std::string_view body, Split_Sentence& out) noexcept;
std::uint8_t Split_And_Xor_Portable(std::string_view body, Split_Sentence& out) noexcept;

// A decimal number in NMEA form (optional sign, digits, optional "." fraction).
inline bool Decimal(std::string_view field, double& out) noexcept {
  return nmea_readers::Scan_Nmea_Decimal(field, out);
}

// Unsigned digits only, at most 9 of them.
inline bool Whole(std::string_view field, std::int32_t& out) noexcept {
  if (field.empty() || field.size() > 9) return false;
  std::uint32_t value = 0;
  for (char c : field) {
    const std::uint32_t digit = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  out = static_cast<std::int32_t>(value);
  return true;
}

// A whole number with an optional "-" (elevations below the horizon), or a decimal
// number with a zero fraction ("12.0", which some receivers write).
inline bool Signed_Whole(std::string_view field, std::int32_t& out) noexcept {
  // One pass: the digits up to the first non-digit, which may only be a "." that starts
  // a fraction of zeros.
  const char* p = field.data();
  const char* const end = p + field.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  std::uint32_t value = 0;  // wraps past 9 digits; then unused
  for (; p != end; ++p) {
    const std::uint32_t digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  const std::size_t count = static_cast<std::size_t>(p - digits);
  if (count == 0 || count > 9) return false;
  if (p != end) {
    if (*p != '.') return false;
    for (++p; p != end; ++p)
      if (*p != '0') return false;
  }
  const auto whole = static_cast<std::int32_t>(value);
  out = negative ? -whole : whole;
  return true;
}

// hhmmss with an optional fraction: milliseconds since midnight (digits past the third
// decimal are dropped). Hour 0-23, minute 0-59, second 0-60 (a leap second reads as 59.999).
bool Time_Of_Day(std::string_view field, std::int32_t& out) noexcept;

// ddmm.mmmm (latitude, at most 90 degrees) or dddmm.mmmm (longitude, at most 180), no sign:
// degrees + minutes / 60 as the double nearest the decimal value (one rounding, from the
// digits as integers). Minutes of 60 or more do not read.
bool Coordinate(std::string_view field, double limit, double& out) noexcept;

// A hemisphere letter: +1 for `positive`, -1 for `negative`, false for anything else.
inline bool Hemisphere(std::string_view field, char positive, char negative, int& sign) noexcept {
  if (field.size() != 1) return false;
  if (field[0] == positive) {
    sign = 1;
  } else if (field[0] == negative) {
    sign = -1;
  } else {
    return false;
  }
  return true;
}

// A mode letter of NMEA 2.3 and later: A D E F M N P R S, and C U seen in the field.
inline bool Is_Mode_Letter(char c) noexcept {
  switch (c) {
    case 'A':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'M':
    case 'N':
    case 'P':
    case 'R':
    case 'S':
    case 'U':
      return true;
    default:
      return false;
  }
}

}  // namespace morvek::detail::nmea_values
