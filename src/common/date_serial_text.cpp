// Date serials: days since 1899-12-30 with the time of day as the fraction. Before day 0
// the whole part is negative and the fraction still counts forward from that day's
// midnight, so -1.25 is 1899-12-29 06:00 (not 1899-12-28 18:00). The calendar arithmetic
// of the whole library (its date text, the engines' date columns, morvek/time.hpp).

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

long First_Day_Number() {
  static const long first = Day_Number(kFirst_Year, 1, 1);
  return first;
}

long Last_Day_Number() {
  static const long last = Day_Number(kLast_Year, 12, 31);
  return last;
}

double Serial_From_Day_Time(long day_number, long long milliseconds) {
  // Whole seconds divide to exactly the value seconds / 86400 gives: both quotients are
  // the correctly rounded value of the same fraction.
  const double whole = static_cast<double>(day_number);
  const double time =
      static_cast<double>(milliseconds) / static_cast<double>(kMilliseconds_Per_Day);
  return whole < 0 ? whole - time : whole + time;
}

namespace {

bool Time_Of_Day_In_Range(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool Date_In_Range(int year, int month, int day) {
  return year >= kFirst_Year && year <= kLast_Year && month >= 1 && month <= 12 && day >= 1 &&
         day <= Days_In_Month(year, month);
}

// A serial as its day number and the count of `units_per_day` units into that day,
// rounded to the nearest unit; Overflow when it is no date of the range.
struct Day_Time {
  long day_number;
  long long units;
};
Day_Time Split_Serial(double serial, long long units_per_day) {
  if (!std::isfinite(serial)) Raise(error_number::Overflow);
  const double whole = std::trunc(serial);
  if (whole < First_Day_Number() || whole > Last_Day_Number()) Raise(error_number::Overflow);
  Day_Time split{static_cast<long>(whole),
                 std::llround(std::fabs(serial - whole) * static_cast<double>(units_per_day))};
  if (split.units >= units_per_day) {  // rounded up to the next midnight
    if (split.day_number == Last_Day_Number()) {
      // Every serial of the range has a text form: the top one is the range's last unit.
      split.units = units_per_day - 1;
    } else {
      split.units -= units_per_day;
      ++split.day_number;
    }
  }
  return split;
}

}  // namespace

double Serial_From_Parts(int year, int month, int day, int hour, int minute, int second) {
  if (!Date_In_Range(year, month, day) || !Time_Of_Day_In_Range(hour, minute, second))
    Raise(error_number::Type_Mismatch);
  return Serial_From_Day_Time(Day_Number(year, month, day),
                              ((hour * 60LL + minute) * 60 + second) * 1000);
}

Date_Parts Parts_From_Serial(double serial) {
  const Day_Time split = Split_Serial(serial, kSeconds_Per_Day);
  Date_Parts parts{};
  Civil_From_Day_Number(split.day_number, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(split.units / 3600);
  parts.minute = static_cast<int>(split.units / 60 % 60);
  parts.second = static_cast<int>(split.units % 60);
  return parts;
}

}  // namespace morvek::detail

namespace morvek {

Civil_Time Civil_From_Serial(double serial) {
  const detail::Day_Time split = detail::Split_Serial(serial, detail::kMilliseconds_Per_Day);
  Civil_Time time;
  detail::Civil_From_Day_Number(split.day_number, time.year, time.month, time.day);
  time.hour = static_cast<int>(split.units / 3'600'000);
  time.minute = static_cast<int>(split.units / 60'000 % 60);
  time.second = static_cast<int>(split.units / 1000 % 60);
  time.millisecond = static_cast<int>(split.units % 1000);
  return time;
}

double Serial_From_Civil(const Civil_Time& time) {
  if (time.year < First_Year || time.year > Last_Year) Raise(error_number::Overflow);
  if (!detail::Date_In_Range(time.year, time.month, time.day) ||
      !detail::Time_Of_Day_In_Range(time.hour, time.minute, time.second) || time.millisecond < 0 ||
      time.millisecond > 999)
    Raise(error_number::Invalid_Procedure_Call);
  return detail::Serial_From_Day_Time(
      detail::Day_Number(time.year, time.month, time.day),
      ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.millisecond);
}

}  // namespace morvek
