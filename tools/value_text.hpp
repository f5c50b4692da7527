#pragma once
// Text forms of the values the command writes: ISO 8601 times, numbers that read back as
// the same 32-bit float, and date arguments. They do not depend on regional settings:
// files written for other programs use one fixed form.

#include <optional>
#include <string>
#include <string_view>

namespace morvek::tool {

// A date serial (days since 1899-12-30, UTC) as "2009-08-01T19:49:11Z", to the second.
std::string Iso_Time(double serial);
// The same appended to `out`, without a string of its own.
void Append_Iso_Time(std::string& out, double serial);

// The same to the millisecond, "2009-08-01T19:49:11.250Z" (for dates from 1900 on).
void Append_Iso_Time_Milliseconds(std::string& out, double serial);

// The calendar parts of a date serial, to the second.
struct Civil_Time {
  long long year;
  int month, day, hour, minute, second;
};
Civil_Time Civil_From_Serial(double serial);
double Serial_From_Civil(const Civil_Time& t);

// The shortest fixed-point text that reads back as the same float ("35.5", "-78.7478"),
// never with an exponent, so that GPX and CSV readers take it.
std::string Float_Text(float value);
void Append_Float(std::string& out, float value);

// A number with `decimals` digits after the point ("12.35").
std::string Fixed_Text(double value, int decimals);

// "2009-08-01", "2009-08-01T19:49" or "2009-08-01T19:49:11" ("T" or a blank between date
// and time, optionally ending in "Z") as a UTC date serial; nullopt for anything else or a
// day that does not exist. `date_only` says whether the text had no time.
std::optional<double> Parse_Iso_Date(std::string_view text, bool* date_only = nullptr);

}  // namespace morvek::tool
