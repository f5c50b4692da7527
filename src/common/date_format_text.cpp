// The general date form: the short date, a blank and the long time, in the thread's
// regional settings. Midnight shows the date alone; day zero (1899-12-30) shows the time
// alone, so the serial 0 writes as the time "12:00:00 AM".

#include <string>

#include "common/date_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/regional_settings.hpp"

namespace morvek::detail {

namespace {

void Append_Number(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

std::string Apply_Pattern(std::string_view pattern, const Date_Parts& parts) {
  using Kind = Pattern_Item::Kind;
  const Regional_Settings& settings = Regional_Settings::Current();
  std::string out;
  for (const Pattern_Item& item : Split_Pattern(pattern)) {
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
  return out;
}

}  // namespace

std::string Format_Date(double serial) {
  const Date_Parts parts = Parts_From_Serial(serial);
  const Regional_Settings& settings = Regional_Settings::Current();
  const bool day_zero = parts.year == 1899 && parts.month == 12 && parts.day == 30;
  const bool midnight = parts.hour == 0 && parts.minute == 0 && parts.second == 0;
  if (day_zero) return Apply_Pattern(settings.long_time_pattern, parts);
  std::string text = Apply_Pattern(settings.short_date_pattern, parts);
  if (!midnight) text.append(" ").append(Apply_Pattern(settings.long_time_pattern, parts));
  return text;
}

}  // namespace morvek::detail
