#include "value_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace morvek::tool {
namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long Days_From_Civil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void Civil_From_Days(long long z, long long& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

constexpr long long Serial_Epoch_Days = 25569;  // 1970-01-01 as a date serial

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

Civil_Time Civil_From_Serial(double serial) {
  // Serials count days; before 1899-12-30 the whole part is the day and the fraction,
  // taken without its sign, the time of that day.
  double day = std::trunc(serial);
  long long seconds_of_day = std::llround(std::fabs(serial - day) * 86400.0);
  long long days = static_cast<long long>(day);
  if (seconds_of_day >= 86400) {  // a fraction that rounds up to the next midnight
    seconds_of_day -= 86400;
    days += serial < 0 ? -1 : 1;
  }
  Civil_Time t{};
  Civil_From_Days(days - Serial_Epoch_Days, t.year, t.month, t.day);
  t.hour = static_cast<int>(seconds_of_day / 3600);
  t.minute = static_cast<int>(seconds_of_day / 60 % 60);
  t.second = static_cast<int>(seconds_of_day % 60);
  return t;
}

double Serial_From_Civil(const Civil_Time& t) {
  double day = static_cast<double>(Days_From_Civil(t.year, t.month, t.day) + Serial_Epoch_Days);
  double time = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
  return day >= 0 ? day + time : day - time;
}

namespace {

// `value` as exactly `width` decimal digits (the caller keeps it in range).
void Append_Digits(std::string& out, long long value, int width) {
  char digits[20];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

void Append_Iso_Time_Milliseconds(std::string& out, double serial) {
  if (!std::isfinite(serial) || serial < 0 || serial > 3e6) return Append_Iso_Time(out, serial);
  const long long total = std::llround(serial * 86400000.0);
  const long long days = total / 86400000, of_day = total % 86400000;
  long long year = 0;
  int month = 0, day = 0;
  Civil_From_Days(days - Serial_Epoch_Days, year, month, day);
  Append_Digits(out, year, 4);
  out += '-';
  Append_Digits(out, month, 2);
  out += '-';
  Append_Digits(out, day, 2);
  out += 'T';
  Append_Digits(out, of_day / 3600000, 2);
  out += ':';
  Append_Digits(out, of_day / 60000 % 60, 2);
  out += ':';
  Append_Digits(out, of_day / 1000 % 60, 2);
  out += '.';
  Append_Digits(out, of_day % 1000, 3);
  out += 'Z';
}

void Append_Iso_Time(std::string& out, double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return;
  Civil_Time t = Civil_From_Serial(serial);
  // Serials within 3e6 days of 1899 lie in the years 100 to 9999 or near them; a year
  // outside 0..9999 keeps its own digits.
  if (t.year < 0 || t.year > 9999) {
    out += std::to_string(t.year);
  } else {
    Append_Digits(out, t.year, 4);
  }
  out += '-';
  Append_Digits(out, t.month, 2);
  out += '-';
  Append_Digits(out, t.day, 2);
  out += 'T';
  Append_Digits(out, t.hour, 2);
  out += ':';
  Append_Digits(out, t.minute, 2);
  out += ':';
  Append_Digits(out, t.second, 2);
  out += 'Z';
}

std::string Iso_Time(double serial) {
  std::string text;
  Append_Iso_Time(text, serial);
  return text;
}

void Append_Float(std::string& out, float value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) end = text;
  out.append(text, end);
}

std::string Float_Text(float value) {
  std::string text;
  Append_Float(text, value);
  return text;
}

std::string Fixed_Text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::optional<double> Parse_Iso_Date(std::string_view text, bool* date_only) {
  Civil_Time t{};
  int year = 0;
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
      !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day))
    return std::nullopt;
  t.year = year;
  std::string_view rest = text.substr(10);
  if (date_only != nullptr) *date_only = rest.empty();
  if (!rest.empty()) {
    if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
    if (rest.back() == 'Z') rest.remove_suffix(1);
    if (!(rest.size() == 6 || rest.size() == 9) || !Digits(rest, 1, 2, t.hour) || rest[3] != ':' ||
        !Digits(rest, 4, 2, t.minute))
      return std::nullopt;
    if (rest.size() == 9 && (rest[6] != ':' || !Digits(rest, 7, 2, t.second))) return std::nullopt;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  // A day past the month's end comes back as another date.
  double serial = Serial_From_Civil(t);
  Civil_Time back = Civil_From_Serial(serial);
  if (back.day != t.day || back.month != t.month) return std::nullopt;
  return serial;
}

}  // namespace morvek::tool
