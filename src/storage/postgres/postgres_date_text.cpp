/*
 * Turns day serials into PostgreSQL's ISO timestamp texts and such texts back into serials, using
 * whole microseconds in between. Reading goes left to right: small helpers share a position that
 * each moves past what it accepted, and text left over at the end makes the whole input invalid.
 * In both directions the fraction of a serial before day 0 still counts forward from midnight, so
 * -1.25 and 1899-12-29 06:00 are the same moment.
 */
#include "storage/postgres/postgres_date_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/date_text.hpp"

namespace morvek::detail {
namespace {

constexpr std::int64_t kMicros_Per_Day = std::int64_t{86400} * 1000000;

// Reads `count` digits at `pos` (fewer when `at_least` allows), advancing `pos`.
bool Digits(std::string_view text, std::size_t& pos, std::size_t at_least, std::size_t at_most,
            std::int64_t& value) {
  std::size_t n = 0;
  value = 0;
  while (pos < text.size() && n < at_most && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  // Too few digits still leave pos moved, so a caller must give up on false or, as the date probe
  // below does, use a position of its own.
  return n >= at_least;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// "HH:MM[:SS[.ffffff]]" into microseconds of the day (24:00:00 allowed).
bool Parse_Time(std::string_view text, std::size_t& pos, std::int64_t& micros) {
  std::int64_t h = 0, m = 0, s = 0;
  if (!Digits(text, pos, 2, 2, h) || !Expect(text, pos, ':') || !Digits(text, pos, 2, 2, m))
    return false;
  // A colon commits to seconds: "12:34" passes with s at 0, while "12:34:" fails.
  if (Expect(text, pos, ':') && !Digits(text, pos, 2, 2, s)) return false;
  std::int64_t fraction = 0;
  if (Expect(text, pos, '.')) {
    // The first fraction digit is worth 100000 microseconds, so ".5" gives 500000. After six
    // digits scale is 0 and further ones are read but dropped: ".1234567" gives 123456.
    std::int64_t scale = 100000;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      if (scale > 0) fraction += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
      ++digits;
    }
    if (digits == 0) return false;
  }
  // Second 60 is let through for leap seconds: "23:59:60" comes to 86400000000, a full day, which
  // the caller's sum carries into the next date.
  if (h > 24 || m > 59 || s > 60) return false;
  micros = ((h * 60 + m) * 60 + s) * 1000000 + fraction;
  return true;
}

// "+HH[:MM[:SS]]", "-HH..." or "Z" into seconds east of UTC.
bool Parse_Offset(std::string_view text, std::size_t& pos, std::int64_t& seconds) {
  seconds = 0;
  if (Expect(text, pos, 'Z')) return true;
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return true;  // none
  const int sign = text[pos++] == '-' ? -1 : 1;
  std::int64_t h = 0, m = 0, s = 0;
  if (!Digits(text, pos, 2, 2, h)) return false;
  if (Expect(text, pos, ':') && !Digits(text, pos, 2, 2, m)) return false;
  if (Expect(text, pos, ':') && !Digits(text, pos, 2, 2, s)) return false;
  // The sign covers minutes and seconds too: "-03:30" gives -12600.
  seconds = sign * ((h * 60 + m) * 60 + s);
  return true;
}

std::int64_t Floor_Div(std::int64_t a, std::int64_t b) {
  // Plain division rounds toward zero; one is taken off when there is a remainder and the signs
  // differ, so -1 microsecond falls on day -1 and not on day 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string Timestamp_Text_Of_Serial(double serial) {
  // trunc and fabs split -1.25 into day -1 and 0.25 of a day, which is 06:00 on that day; floor
  // would give day -2 instead.
  double whole = std::trunc(serial);
  std::int64_t micros =
      std::llround(std::fabs(serial - whole) * static_cast<double>(kMicros_Per_Day));
  long day = static_cast<long>(whole);
  if (micros >= kMicros_Per_Day) {  // rounded up to the next midnight
    micros -= kMicros_Per_Day;
    ++day;
  }
  int year = 0, month = 0, date = 0;
  Civil_From_Day_Number(day, year, month, date);
  // Years are counted with a year 0, which is 1 BC: -43 is written as 0044 with " BC".
  const bool bc = year < 1;
  const std::int64_t seconds = micros / 1000000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld%s", bc ? 1 - year : year,
                month, date, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60), static_cast<long long>(micros % 1000000),
                bc ? " BC" : "");
  return text;
}

std::optional<double> Serial_Of_Timestamp_Text(std::string_view text) {
  std::size_t pos = 0;
  std::int64_t day = 0;
  bool has_date = false;
  std::int64_t year = 0, month = 0, date = 0;
  {
    // Looks ahead with its own position: four or more digits and a "-" mean a date, anything else
    // is read as a time alone, on day 0.
    std::size_t probe = 0;
    std::int64_t ignored = 0;
    has_date = Digits(text, probe, 4, 9, ignored) && probe < text.size() && text[probe] == '-';
  }
  if (has_date) {
    if (!Digits(text, pos, 4, 9, year) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, 2, month) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, 2, date) || month < 1 || month > 12 || date < 1 || date > 31)
      return std::nullopt;
  }
  std::int64_t micros = 0, offset = 0;
  // The digit after the separator tells a time from the " BC" that may follow a bare date.
  const bool has_time =
      !has_date || (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T') &&
                    pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9');
  if (has_time) {
    if (has_date) ++pos;
    if (!Parse_Time(text, pos, micros) || !Parse_Offset(text, pos, offset)) return std::nullopt;
  }
  bool bc = false;
  if (text.substr(pos) == " BC") {
    bc = true;
    pos = text.size();
  }
  if (pos != text.size()) return std::nullopt;
  if (has_date) {
    const std::int64_t astronomical = bc ? 1 - year : year;
    if (astronomical < -4800 || astronomical > 300000) return std::nullopt;
    day =
        Day_Number(static_cast<int>(astronomical), static_cast<int>(month), static_cast<int>(date));
  }
  // The offset says how far east of UTC the time is: UTC is the time less the offset.
  const std::int64_t total = day * kMicros_Per_Day + micros - offset * 1000000;
  // An offset can move the date: 2001-01-01 01:00:00+02 is an hour before that midnight, so
  // flooring gives the day before and a fraction of 23/24.
  day = Floor_Div(total, kMicros_Per_Day);
  const double fraction =
      static_cast<double>(total - day * kMicros_Per_Day) / static_cast<double>(kMicros_Per_Day);
  // Before day 0 the whole part counts days back and the fraction still runs forward.
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

}  // namespace morvek::detail
