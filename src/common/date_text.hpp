#pragma once
// Calendar arithmetic and date/time pattern items shared by the date writer and reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/time.hpp"

namespace morvek::detail {

inline constexpr int kFirst_Year = morvek::First_Year;
inline constexpr int kLast_Year = morvek::Last_Year;
inline constexpr long kSeconds_Per_Day = 86400;
inline constexpr long long kMilliseconds_Per_Day = 86'400'000;

// Days from 1899-12-30 to the given proleptic Gregorian date (negative before it).
long Day_Number(int year, int month, int day);
// The reverse of Day_Number.
void Civil_From_Day_Number(long day_number, int& year, int& month, int& day);
// Days in a month of a year (leap years of the Gregorian calendar).
int Days_In_Month(int year, int month);
// The day numbers of 0100-01-01 and 9999-12-31, the range of the library's dates.
long First_Day_Number();
long Last_Day_Number();

// The serial of a day number and a time into that day in milliseconds (0 to
// kMilliseconds_Per_Day - 1): the whole days, then the time as a positive fraction for
// days from 0 on and a negative one before.
double Serial_From_Day_Time(long day_number, long long milliseconds);

// One element of a short date or long time pattern.
struct Pattern_Item {
  enum class Kind { Literal, Day, Month, Year, Hour_12, Hour_24, Minute, Second, Am_Pm };
  Kind kind = Kind::Literal;
  int width = 1;     // digits for numeric fields: 1 (no padding) or 2; Year: 2 or 4
  std::string text;  // the literal's characters
};

// Splits a pattern into fields and literals: d, dd, M, MM, yy, yyyy, h, hh, H, HH, m, mm,
// s, ss, "AM/PM" or t/tt for the AM/PM text, 'quoted' literal text, any other character
// literal.
std::vector<Pattern_Item> Split_Pattern(std::string_view pattern);

// The calling thread's date patterns, split once per change of its regional settings
// rather than at every date written or read.
struct Date_Patterns {
  std::vector<Pattern_Item> short_date;
  std::vector<Pattern_Item> long_time;
  // What follows the hours in the long time pattern, blanks trimmed (":" when nothing).
  std::string time_separator;
};
const Date_Patterns& Current_Date_Patterns();

// Counts the calling thread's Regional_Settings::Set calls.
std::uint64_t Regional_Settings_Generation() noexcept;

}  // namespace morvek::detail
