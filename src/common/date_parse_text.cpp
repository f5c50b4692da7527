// Reading a date-time text: ISO 8601 ("2001-01-01T12:34:56", "2001-01-01 12:34:56" or the
// date alone), else the thread's short date pattern with an optional time after a blank,
// else a time alone (on day zero). A time is hours, minutes and optional seconds separated
// by the long time pattern's separator or ':', in 24-hour form or 12-hour form with the
// AM/PM text before or after it. Everything else is a type mismatch.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/date_text.hpp"
#include "common/names.hpp"
#include "common/number_scan_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/regional_settings.hpp"

namespace morvek::detail {

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
bool Is_Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A read position in the text being parsed.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}
  bool At_End() const { return rest_.empty(); }
  std::string_view Rest() const { return rest_; }

  // 1 to max_digits digits.
  std::optional<int> Number(std::size_t max_digits, std::size_t* digit_count = nullptr) {
    std::size_t n = 0;
    int value = 0;
    while (n < rest_.size() && n < max_digits && Is_Digit(rest_[n]))
      value = value * 10 + (rest_[n++] - '0');
    if (n == 0) return std::nullopt;
    if (digit_count != nullptr) *digit_count = n;
    rest_.remove_prefix(n);
    return value;
  }
  // Exactly `count` digits.
  std::optional<int> Fixed_Number(std::size_t count) {
    std::size_t n = 0;
    auto value = Number(count, &n);
    if (!value || n != count) return std::nullopt;
    return value;
  }
  bool Skip_Blanks() {
    std::size_t n = 0;
    while (n < rest_.size() && Is_Blank(rest_[n])) ++n;
    rest_.remove_prefix(n);
    return n > 0;
  }
  // Literal text; a blank in it matches any run of blanks (also none), letters match in
  // any case.
  bool Literal(std::string_view literal) {
    Cursor probe = *this;
    for (char c : literal) {
      if (Is_Blank(c)) {
        probe.Skip_Blanks();
      } else if (probe.rest_.empty() ||
                 !Equal_Ignoring_Case(probe.rest_.substr(0, 1), std::string_view(&c, 1))) {
        return false;
      } else {
        probe.rest_.remove_prefix(1);
      }
    }
    *this = probe;
    return true;
  }
  bool Char(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

struct Time_Of_Day {
  int hour = 0, minute = 0, second = 0;
};

// "yyyy-mm-dd", optionally followed by 'T' or a blank and "hh:mm", "hh:mm:ss" or
// "hh:mm:ss.fff" (milliseconds; later digits are dropped), optionally ending in "Z".
std::optional<double> Parse_Iso(std::string_view text) {
  Cursor in(text);
  auto year = in.Fixed_Number(4);
  if (!year || !in.Char('-')) return std::nullopt;
  auto month = in.Fixed_Number(2);
  if (!month || !in.Char('-')) return std::nullopt;
  auto day = in.Fixed_Number(2);
  if (!day) return std::nullopt;
  Time_Of_Day time;
  int milliseconds = 0;
  if (!in.At_End()) {
    if (!in.Char('T') && !in.Char(' ')) return std::nullopt;
    auto hour = in.Fixed_Number(2);
    if (!hour || !in.Char(':')) return std::nullopt;
    auto minute = in.Fixed_Number(2);
    if (!minute) return std::nullopt;
    time.hour = *hour;
    time.minute = *minute;
    if (in.Char(':')) {
      auto second = in.Fixed_Number(2);
      if (!second) return std::nullopt;
      time.second = *second;
      if (in.Char('.')) {
        int scale = 100, digits = 0;
        while (auto digit = in.Fixed_Number(1)) {
          milliseconds += *digit * scale;
          scale /= 10;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        in.Char('Z');  // UTC, as ISO 8601 text of a fix says
      }
    }
    if (!in.At_End()) return std::nullopt;
  }
  const double serial = Serial_From_Parts(*year, *month, *day, time.hour, time.minute, time.second);
  if (milliseconds == 0 || serial < 0) return serial;
  // The day and the milliseconds of the day in one division, as the receiver forms them.
  const double whole = std::floor(serial);
  return whole + ((time.hour * 60 + time.minute) * 60000.0 + time.second * 1000.0 + milliseconds) /
                     86400000.0;
}

struct Calendar_Date {
  int year = 0, month = 0, day = 0;
};

// The short date pattern at the start of the text; the cursor moves past it.
std::optional<Calendar_Date> Parse_Short_Date(Cursor& in,
                                              const std::vector<Pattern_Item>& pattern) {
  using Kind = Pattern_Item::Kind;
  std::optional<int> year, month, day;
  for (const Pattern_Item& item : pattern) {
    switch (item.kind) {
      case Kind::Literal:
        if (!in.Literal(item.text)) return std::nullopt;
        break;
      case Kind::Day:
        if (!(day = in.Number(2))) return std::nullopt;
        break;
      case Kind::Month:
        if (!(month = in.Number(2))) return std::nullopt;
        break;
      case Kind::Year: {
        std::size_t digits = 0;
        if (!(year = in.Number(4, &digits))) return std::nullopt;
        // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
        if (digits <= 2) *year += *year < 30 ? 2000 : 1900;
        break;
      }
      default:
        return std::nullopt;  // a time field in a date pattern: not readable
    }
  }
  if (!year || !month || !day) return std::nullopt;
  return Calendar_Date{*year, *month, *day};
}

// The AM/PM text at the cursor: 0 for AM, 12 for PM. The word must not run on into letters.
std::optional<int> Am_Pm_Word(Cursor& in) {
  const Regional_Settings& settings = Regional_Settings::Current();
  const std::pair<std::string_view, int> words[] = {
      {settings.am_text, 0}, {settings.pm_text, 12}, {"AM", 0}, {"PM", 12}};
  for (const auto& [word, offset] : words) {
    if (word.empty()) continue;
    std::string_view rest = in.Rest();
    if (!Equal_Ignoring_Case(rest.substr(0, word.size()), word)) continue;
    if (rest.size() > word.size() && Is_Letter(rest[word.size()])) continue;
    Cursor after(rest.substr(word.size()));
    in = after;
    return offset;
  }
  return std::nullopt;
}

std::optional<Time_Of_Day> Parse_Time(std::string_view text) {
  const std::string& separator = Current_Date_Patterns().time_separator;
  Cursor in(text);
  auto take_separator = [&in, &separator]() { return in.Literal(separator) || in.Char(':'); };

  std::optional<int> am_pm = Am_Pm_Word(in);
  if (am_pm) in.Skip_Blanks();
  auto hour = in.Number(2);
  if (!hour || !take_separator()) return std::nullopt;
  auto minute = in.Number(2);
  if (!minute) return std::nullopt;
  Time_Of_Day time{*hour, *minute, 0};
  if (take_separator()) {
    auto second = in.Number(2);
    if (!second) return std::nullopt;
    time.second = *second;
  }
  in.Skip_Blanks();
  if (!am_pm) am_pm = Am_Pm_Word(in);
  if (!in.At_End()) return std::nullopt;
  if (am_pm) {
    if (time.hour > 12) return std::nullopt;
    time.hour = time.hour % 12 + *am_pm;
  }
  return time;
}

}  // namespace

double Parse_Date(std::string_view text) {
  const std::string_view trimmed = Trim_Blanks(text);
  if (trimmed.empty()) Raise(error_number::Type_Mismatch);
  if (auto iso = Parse_Iso(trimmed)) return *iso;

  Cursor in(trimmed);
  if (auto date = Parse_Short_Date(in, Current_Date_Patterns().short_date)) {
    Time_Of_Day time;
    bool readable = in.At_End();
    if (!readable && in.Skip_Blanks()) {
      auto read_time = Parse_Time(in.Rest());
      if (read_time) time = *read_time;
      readable = read_time.has_value();
    }
    if (readable)
      return Serial_From_Parts(date->year, date->month, date->day, time.hour, time.minute,
                               time.second);
  }
  if (auto time = Parse_Time(trimmed))
    return Serial_From_Parts(1899, 12, 30, time->hour, time->minute, time->second);
  Raise(error_number::Type_Mismatch);
}

}  // namespace morvek::detail
