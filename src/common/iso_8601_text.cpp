// ISO 8601 text of date serials, both ways: the fixed UTC form files carry
// ("2024-05-18T14:00:00Z"), and reading what people type for a time on a command line or in
// a form. Built on the library's one calendar (date_serial_text.cpp).

#include <optional>

#include "common/date_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/time.hpp"

namespace morvek {

namespace {

// `value` (0 to 10^width - 1) as exactly `width` decimal digits.
void Append_Digits(std::string& out, int value, int width) {
  char digits[4];
  // Fills from the right, so short values get leading zeros: 5 at width 3 gives "005". The buffer
  // limits width to 4, and digits above the width would be dropped.
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

// A read position in the text being parsed.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}
  bool At_End() const { return rest_.empty(); }
  char Peek() const { return rest_.empty() ? '\0' : rest_.front(); }
  // Needs a non-empty rest; callers first make sure a character is there, for instance through
  // Peek, whose '\0' at the end matches no expected character.
  void Skip() { rest_.remove_prefix(1); }
  // Takes `c` when it comes next.
  bool Take(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    Skip();
    return true;
  }
  // Exactly `count` digits.
  std::optional<int> Digits(std::size_t count) {
    if (rest_.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (rest_[i] < '0' || rest_[i] > '9') return std::nullopt;
      value = value * 10 + (rest_[i] - '0');
    }
    // The position moves only after all the digits have been checked, so a failed read consumes
    // nothing.
    rest_.remove_prefix(count);
    return value;
  }
  // One or more digits as milliseconds: the first three count, the rest are dropped.
  std::optional<int> Fraction_Milliseconds() {
    std::size_t n = 0;
    int value = 0;
    // At most nine digits are taken; a tenth stays in the text, where Utc_Offset rejects it as
    // neither 'Z' nor a sign.
    while (n < rest_.size() && n < 9 && rest_[n] >= '0' && rest_[n] <= '9') {
      if (n < 3) value = value * 10 + (rest_[n] - '0');
      ++n;
    }
    if (n == 0) return std::nullopt;
    // Scales short fractions up to thousandths: ".5" gives 5, then 50, then 500. Longer ones are
    // cut, not rounded, so ".1239" gives 123.
    for (std::size_t i = n; i < 3; ++i) value *= 10;
    rest_.remove_prefix(n);
    return value;
  }

 private:
  std::string_view rest_;
};

// hh:mm[:ss[.fff]] as milliseconds of the day.
std::optional<long long> Time_Of_Day(Cursor& in) {
  const std::optional<int> hour = in.Digits(2);
  if (!hour || !in.Take(':')) return std::nullopt;
  const std::optional<int> minute = in.Digits(2);
  if (!minute) return std::nullopt;
  int second = 0, millisecond = 0;
  if (in.Take(':')) {
    const std::optional<int> s = in.Digits(2);
    if (!s) return std::nullopt;
    second = *s;
    if (in.Take('.') || in.Take(',')) {
      const std::optional<int> fraction = in.Fraction_Milliseconds();
      if (!fraction) return std::nullopt;
      millisecond = *fraction;
    }
  }
  // 24:00 and a leap second written as :60 are refused, which keeps the result below
  // kMilliseconds_Per_Day.
  if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  return ((*hour * 60LL + *minute) * 60 + second) * 1000 + millisecond;
}

// "Z", or "+hh:mm", "+hhmm", "+hh" (or "-") as milliseconds east of UTC; nothing for UTC
// too.
std::optional<long long> Utc_Offset(Cursor& in) {
  if (in.At_End() || in.Take('Z') || in.Take('z')) return 0;
  const char sign = in.Peek();
  if (sign != '+' && sign != '-') return std::nullopt;
  in.Skip();
  const std::optional<int> hours = in.Digits(2);
  if (!hours) return std::nullopt;
  int minutes = 0;
  // Anything after the hours has to be minutes, with or without the colon, so "+05:" fails for
  // want of digits.
  if (!in.At_End()) {
    in.Take(':');
    const std::optional<int> m = in.Digits(2);
    if (!m) return std::nullopt;
    minutes = *m;
  }
  if (*hours > 23 || minutes > 59) return std::nullopt;
  // "+05:30" gives 330 minutes, or 19,800,000 ms.
  const long long offset = (*hours * 60LL + minutes) * 60'000;
  return sign == '-' ? -offset : offset;
}

}  // namespace

// The serial is converted before the first append, so an out-of-range one raises Overflow with
// `out` unchanged. Text already in `out` is kept.
void Append_Iso_8601(std::string& out, double serial, Iso_Precision precision) {
  Civil_Time t;
  if (precision == Iso_Precision::Seconds) {
    // Rounds to the nearest second with carry into minutes, hours and the date; dropping the
    // milliseconds of Civil_From_Serial would instead cut 14:00:00.600 to 14:00:00.
    const detail::Date_Parts parts = detail::Parts_From_Serial(serial);
    t = {parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, 0};
  } else {
    t = Civil_From_Serial(serial);
  }
  Append_Digits(out, t.year, 4);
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
  if (precision == Iso_Precision::Milliseconds ||
      (precision == Iso_Precision::Milliseconds_If_Any && t.millisecond != 0)) {
    out += '.';
    Append_Digits(out, t.millisecond, 3);
  }
  out += 'Z';
}

std::string Iso_8601_Text(double serial, Iso_Precision precision) {
  std::string text;
  // The length of the longest form, "2024-05-18T14:00:00.000Z".
  text.reserve(24);
  Append_Iso_8601(text, serial, precision);
  return text;
}

std::optional<Iso_8601_Time> Parse_Iso_8601(std::string_view text) {
  Cursor in(text);
  const std::optional<int> year = in.Digits(4);
  if (!year || !in.Take('-')) return std::nullopt;
  const std::optional<int> month = in.Digits(2);
  if (!month || !in.Take('-')) return std::nullopt;
  const std::optional<int> day = in.Digits(2);
  // The month is tested before Days_In_Month, which uses it to index a table of twelve.
  if (!day || *year < First_Year || *month < 1 || *month > 12 || *day < 1 ||
      *day > detail::Days_In_Month(*year, *month))
    return std::nullopt;
  long long milliseconds = 0;  // from the day's midnight, in UTC
  long day_number = detail::Day_Number(*year, *month, *day);
  const bool has_time = !in.At_End();
  if (has_time) {
    const char separator = in.Peek();
    if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
    in.Skip();
    const std::optional<long long> time = Time_Of_Day(in);
    if (!time) return std::nullopt;
    const std::optional<long long> offset = Utc_Offset(in);
    if (!offset || !in.At_End()) return std::nullopt;
    // Local time minus its offset is UTC: 01:00+02:00 on the 18th gives -3,600,000 ms, which
    // becomes 23:00 on the 17th. Offsets stay under 24 hours, so one day's shift is enough.
    milliseconds = *time - *offset;
    if (milliseconds < 0) {
      milliseconds += detail::kMilliseconds_Per_Day;
      --day_number;
    } else if (milliseconds >= detail::kMilliseconds_Per_Day) {
      milliseconds -= detail::kMilliseconds_Per_Day;
      ++day_number;
    }
  }
  // Checked after the shift, because an offset can push a valid local date out of range, as with
  // 0100-01-01T00:00+01:00.
  if (day_number < detail::First_Day_Number() || day_number > detail::Last_Day_Number())
    return std::nullopt;
  // has_time lets the caller tell a bare date from an explicit midnight, since both give the same
  // serial.
  return Iso_8601_Time{detail::Serial_From_Day_Time(day_number, milliseconds), has_time};
}

}  // namespace morvek
