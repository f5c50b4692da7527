#pragma once
// Calendar arithmetic and date/time pattern items shared by the date writer and reader.

#include <string>
#include <string_view>
#include <vector>

namespace morvek::detail {

inline constexpr int kFirst_Year = 100;
inline constexpr int kLast_Year = 9999;
inline constexpr long kSeconds_Per_Day = 86400;

// Days from 1899-12-30 to the given proleptic Gregorian date (negative before it).
long Day_Number(int year, int month, int day);
// The reverse of Day_Number.
void Civil_From_Day_Number(long day_number, int& year, int& month, int& day);
// Days in a month of a year (leap years of the Gregorian calendar).
int Days_In_Month(int year, int month);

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

}  // namespace morvek::detail
