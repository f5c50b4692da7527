#pragma once
// The field readers of the RMC sentence, defined here so that the sentence parser's one
// pass over its fields compiles into one piece. Each writes into `out` (left as it was
// on failure) and returns true when the field read; nmea_fields.hpp has the same
// conversions returning optionals, and what each accepts.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/date_text.hpp"
#include "nmea/nmea_fields.hpp"

namespace morvek::detail::nmea_readers {

inline bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Two decimal digits at `pos`, or -1.
inline int Two_Digits(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size() || !Is_Digit(text[pos]) || !Is_Digit(text[pos + 1])) return -1;
  return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

// Powers of ten that a double holds exactly.
inline constexpr double Exact_Powers_Of_Ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// NMEA decimal text to the correctly rounded double (what from_chars gives).
inline bool Scan_Nmea_Decimal(std::string_view field, double& out) noexcept {
  const char* p = field.data();
  const char* const end = p + field.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const body = p;
  // One pass checks the form and gathers the digits into an integer (one loop, so that a
  // field's length costs one mispredicted branch, not one per part). While that integer
  // is at most 2^53 and the decimals at most 22, it and the power of ten are both exact
  // doubles and one division gives the correctly rounded double; anything longer goes
  // through from_chars.
  std::uint64_t mantissa = 0;
  const char* point = nullptr;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;  // wraps past 19 digits; then unused
    } else if (*p == '.' && point == nullptr) {
      point = p;
    } else {
      return false;
    }
  }
  // Every character but the point is a digit.
  const std::size_t digits = static_cast<std::size_t>(end - body) - (point != nullptr);
  if (digits == 0) return false;
  const std::size_t decimals = point ? static_cast<std::size_t>(end - point - 1) : 0;
  double value;
  if (digits <= 19 && mantissa <= (std::uint64_t{1} << 53) && decimals <= 22) {
    value = static_cast<double>(mantissa);
    if (decimals > 0) value /= Exact_Powers_Of_Ten[decimals];
  } else {
    // from_chars reads the C form whatever the locale; it takes no leading "+".
    auto [stop, ec] = std::from_chars(body, end, value, std::chars_format::fixed);
    if (ec != std::errc() || stop != end) return false;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace morvek::detail::nmea_readers

namespace morvek::detail {

inline bool Read_Nmea_Number(std::string_view field, float& out) noexcept {
  double value;
  if (!nmea_readers::Scan_Nmea_Decimal(field, value)) return false;
  if (std::fabs(value) > std::numeric_limits<float>::max()) return false;
  float single = static_cast<float>(value);
  if (std::isinf(single)) return false;
  out = single;
  return true;
}

inline bool Read_Nmea_Coordinate(std::string_view field, float& out) noexcept {
  float number;
  if (!Read_Nmea_Number(field, number)) return false;
  float v = number / 100.0f;  // correctly rounded, as the double quotient rounded to 32 bits
  float whole = std::trunc(v);
  if (whole < -32768.0f || whole > 32767.0f) return false;
  auto d = static_cast<std::int16_t>(whole);
  float m = static_cast<float>((static_cast<double>(v) - d) * 100.0 / 60.0);
  out = static_cast<float>(static_cast<double>(d) + static_cast<double>(m));
  return true;
}

inline bool Read_Nmea_Date(std::string_view field, Nmea_Date& out) noexcept {
  if (field.size() < 6) return false;
  int day = nmea_readers::Two_Digits(field, 0);
  int month = nmea_readers::Two_Digits(field, 2);
  int yy = nmea_readers::Two_Digits(field, field.size() - 2);
  if (day < 0 || month < 0 || yy < 0) return false;
  int year = yy < 30 ? 2000 + yy : 1900 + yy;
  if (month < 1 || month > 12 || day < 1 || day > Days_In_Month(year, month)) return false;
  out = Nmea_Date{year, month, day};
  return true;
}

inline bool Read_Nmea_Time(std::string_view field, Nmea_Time& out) noexcept {
  if (field.size() < 6) return false;
  int hour = nmea_readers::Two_Digits(field, 0);
  int minute = nmea_readers::Two_Digits(field, 2);
  int second = nmea_readers::Two_Digits(field, 4);
  if (hour < 0 || minute < 0 || second < 0) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  out = Nmea_Time{hour, minute, second};
  return true;
}

}  // namespace morvek::detail
