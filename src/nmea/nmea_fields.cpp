#include "nmea/nmea_fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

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

// Powers of ten that a double holds exactly.
constexpr double Exact_Powers_Of_Ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

bool Read_Nmea_Number(std::string_view field, float& out) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  const std::size_t body_start = i;
  // One pass checks the form and gathers the digits. Up to 15 significant digits and 22
  // decimals, the digits as an integer and the power of ten are both exact doubles, so one
  // division gives the correctly rounded double that from_chars would give (the fast path
  // every receiver's numbers take); anything longer goes through from_chars.
  std::uint64_t mantissa = 0;
  std::size_t digits = 0, significant = 0, decimals = 0;
  bool point = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (Is_Digit(c)) {
      ++digits;
      decimals += point;
      if (mantissa != 0 || c != '0') ++significant;
      if (significant <= 15) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  double value = 0;
  if (significant <= 15 && decimals <= 22) {
    value = static_cast<double>(mantissa) / Exact_Powers_Of_Ten[decimals];
  } else {
    // from_chars reads the C form whatever the locale; it takes no leading "+".
    std::string_view body = field.substr(body_start);
    auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != body.data() + body.size()) return false;
  }
  if (negative) value = -value;
  if (std::fabs(value) > std::numeric_limits<float>::max()) return false;
  float single = static_cast<float>(value);
  if (std::isinf(single)) return false;
  out = single;
  return true;
}

bool Read_Nmea_Coordinate(std::string_view field, float& out) noexcept {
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

std::optional<float> Nmea_Number(std::string_view field) {
  float value;
  if (!Read_Nmea_Number(field, value)) return std::nullopt;
  return value;
}

std::optional<float> Nmea_Coordinate(std::string_view field) {
  float value;
  if (!Read_Nmea_Coordinate(field, value)) return std::nullopt;
  return value;
}

std::optional<Nmea_Date> Nmea_Date_Of(std::string_view field) {
  if (field.size() < 6) return std::nullopt;
  int day = Two_Digits(field, 0);
  int month = Two_Digits(field, 2);
  int yy = Two_Digits(field, field.size() - 2);
  if (day < 0 || month < 0 || yy < 0) return std::nullopt;
  int year = yy < 30 ? 2000 + yy : 1900 + yy;
  if (month < 1 || month > 12 || day < 1 || day > Days_In_Month(year, month)) return std::nullopt;
  return Nmea_Date{year, month, day};
}

std::optional<Nmea_Time> Nmea_Time_Of(std::string_view field) {
  if (field.size() < 6) return std::nullopt;
  int hour = Two_Digits(field, 0);
  int minute = Two_Digits(field, 2);
  int second = Two_Digits(field, 4);
  if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return Nmea_Time{hour, minute, second};
}

double Nmea_Serial(const Nmea_Date& date, const Nmea_Time& time) {
  // Both were checked, and 1930-2029 lies inside the date range, so this cannot raise.
  return Serial_From_Parts(date.year, date.month, date.day, time.hour, time.minute, time.second);
}

std::optional<double> Nmea_Fix_Time(std::string_view date_field, std::string_view time_field) {
  std::optional<Nmea_Date> date = Nmea_Date_Of(date_field);
  std::optional<Nmea_Time> time = Nmea_Time_Of(time_field);
  if (!date || !time) return std::nullopt;
  return Nmea_Serial(*date, *time);
}

}  // namespace morvek::detail
