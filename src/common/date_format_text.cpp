// The general date form: the short date, a blank and the long time, in the thread's
// regional settings. Midnight shows the date alone; day zero (1899-12-30) shows the time
// alone, so the serial 0 writes as the time "12:00:00 AM".

#include <charconv>
#include <string>
#include <vector>

#include "common/date_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/regional_settings.hpp"

namespace morvek::detail {

namespace {

// `value` is 0 to 9999; `width` 1, 2 or 4 digits at least.
void Append_Number(std::string& out, int value, int width) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<int>(end - digits);
  if (count < width) out.append(static_cast<std::size_t>(width - count), '0');
  out.append(digits, end);
}

void Apply_Pattern(std::string& out, const std::vector<Pattern_Item>& pattern,
                   const Date_Parts& parts, const Regional_Settings& settings) {
  using Kind = Pattern_Item::Kind;
  for (const Pattern_Item& item : pattern) {
    switch (item.kind) {
      case Kind::Literal:
        out += item.text;
        break;
      case Kind::Day:
        Append_Number(out, parts.day, item.width);
        break;
      case Kind::Month:
        Append_Number(out, parts.month, item.width);
        break;
      case Kind::Year:
        Append_Number(out, item.width == 2 ? parts.year % 100 : parts.year, item.width);
        break;
      case Kind::Hour_12:
        Append_Number(out, (parts.hour + 11) % 12 + 1, item.width);
        break;
      case Kind::Hour_24:
        Append_Number(out, parts.hour, item.width);
        break;
      case Kind::Minute:
        Append_Number(out, parts.minute, item.width);
        break;
      case Kind::Second:
        Append_Number(out, parts.second, item.width);
        break;
      case Kind::Am_Pm:
        out += parts.hour < 12 ? settings.am_text : settings.pm_text;
        break;
    }
  }
}

}  // namespace

std::string Format_Date(double serial) {
  const Date_Parts parts = Parts_From_Serial(serial);
  const Regional_Settings& settings = Regional_Settings::Current();
  const Date_Patterns& patterns = Current_Date_Patterns();
  const bool day_zero = parts.year == 1899 && parts.month == 12 && parts.day == 30;
  const bool midnight = parts.hour == 0 && parts.minute == 0 && parts.second == 0;
  std::string text;
  text.reserve(24);
  if (day_zero) {
    Apply_Pattern(text, patterns.long_time, parts, settings);
    return text;
  }
  Apply_Pattern(text, patterns.short_date, parts, settings);
  if (!midnight) {
    text += ' ';
    Apply_Pattern(text, patterns.long_time, parts, settings);
  }
  return text;
}

}  // namespace morvek::detail
