// Date serials: days since 1899-12-30 with the time of day as the fraction. Before day 0
// the whole part is negative and the fraction still counts forward from that day's
// midnight, so -1.25 is 1899-12-29 06:00 (not 1899-12-28 18:00).

#include <cmath>

#include "common/date_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"

namespace morvek::detail {

namespace {

// Days since 1970-01-01 for a proleptic Gregorian date (H. Hinnant's civil calendar
// algorithm: eras of 400 years starting on 1 March).
constexpr long Days_From_Epoch(long year, int month, int day) {
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr long kDay_Zero = Days_From_Epoch(1899, 12, 30);

bool Is_Leap_Year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

int Days_In_Month(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && Is_Leap_Year(year)) return 29;
  return kDays[month - 1];
}

long Day_Number(int year, int month, int day) {
  return Days_From_Epoch(year, month, day) - kDay_Zero;
}

void Civil_From_Day_Number(long day_number, int& year, int& month, int& day) {
  const long z = day_number + kDay_Zero + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long day_of_era = z - era * 146097;
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long month_index = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

double Serial_From_Parts(int year, int month, int day, int hour, int minute, int second) {
  if (year < kFirst_Year || year > kLast_Year || month < 1 || month > 12 || day < 1 ||
      day > Days_In_Month(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    Raise(error_number::Type_Mismatch);
  const double whole = static_cast<double>(Day_Number(year, month, day));
  const double time = (hour * 3600.0 + minute * 60.0 + second) / kSeconds_Per_Day;
  return whole < 0 ? whole - time : whole + time;
}

Date_Parts Parts_From_Serial(double serial) {
  static const long kFirst_Day = Day_Number(kFirst_Year, 1, 1);
  static const long kLast_Day = Day_Number(kLast_Year, 12, 31);
  if (!std::isfinite(serial)) Raise(error_number::Overflow);
  const double whole = std::trunc(serial);
  if (whole < kFirst_Day || whole > kLast_Day) Raise(error_number::Overflow);
  long day_number = static_cast<long>(whole);
  long seconds = std::lround(std::fabs(serial - whole) * kSeconds_Per_Day);
  if (seconds >= kSeconds_Per_Day) {  // rounded up to the next midnight
    if (day_number == kLast_Day) {
      // Every serial of the range has a text form: the top one is the range's last second.
      seconds = kSeconds_Per_Day - 1;
    } else {
      seconds -= kSeconds_Per_Day;
      ++day_number;
    }
  }
  Date_Parts parts{};
  Civil_From_Day_Number(day_number, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  return parts;
}

}  // namespace morvek::detail
