#include "nmea/nmea_fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/text_forms.hpp"

namespace morvek::detail {
namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Two decimal digits at `pos`, or -1.
int Two_Digits(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size() || !Is_Digit(text[pos]) || !Is_Digit(text[pos + 1])) return -1;
  return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

bool Is_Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Days_In_Month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Is_Leap(year) ? 29 : days[month - 1];
}

}  // namespace

std::vector<std::string_view> Split_Nmea_Fields(std::string_view sentence) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = sentence.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(sentence.substr(start));
      return fields;
    }
    fields.push_back(sentence.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<float> Nmea_Number(std::string_view field) {
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::size_t digits = 0;
  bool point = false;
  for (std::size_t j = i; j < field.size(); ++j) {
    if (Is_Digit(field[j])) {
      ++digits;
    } else if (field[j] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // from_chars reads the C form whatever the locale; it takes no leading "+".
  std::string_view body = field.substr(i);
  double value = 0;
  auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  if (negative) value = -value;
  if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  float single = static_cast<float>(value);
  if (std::isinf(single)) return std::nullopt;
  return single;
}

std::optional<float> Nmea_Coordinate(std::string_view field) {
  std::optional<float> number = Nmea_Number(field);
  if (!number) return std::nullopt;
  float v = *number / 100.0f;  // correctly rounded, as the double quotient rounded to 32 bits
  float whole = std::trunc(v);
  if (whole < -32768.0f || whole > 32767.0f) return std::nullopt;
  auto d = static_cast<std::int16_t>(whole);
  float m = static_cast<float>((static_cast<double>(v) - d) * 100.0 / 60.0);
  return static_cast<float>(static_cast<double>(d) + static_cast<double>(m));
}

std::optional<double> Nmea_Fix_Time(std::string_view date_field, std::string_view time_field) {
  if (date_field.size() < 6 || time_field.size() < 6) return std::nullopt;
  int day = Two_Digits(date_field, 0);
  int month = Two_Digits(date_field, 2);
  int yy = Two_Digits(date_field, date_field.size() - 2);
  int hour = Two_Digits(time_field, 0);
  int minute = Two_Digits(time_field, 2);
  int second = Two_Digits(time_field, 4);
  if (day < 0 || month < 0 || yy < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  int year = yy < 30 ? 2000 + yy : 1900 + yy;
  if (month < 1 || month > 12 || day < 1 || day > Days_In_Month(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  try {
    return Serial_From_Parts(year, month, day, hour, minute, second);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace morvek::detail
