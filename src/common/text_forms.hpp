#pragma once
// Text forms of values, in the calling thread's regional settings, and their reverse
// conversions. Failures raise morvek::Error (13 for text that does not convert, 6 for a
// value out of range).

#include <cstdint>
#include <string>
#include <string_view>

namespace morvek::detail {

// General number form of a 32-bit float: at most 7 significant digits, trailing zeros
// dropped, the locale's decimal separator, exponent form for very large or small
// magnitudes ("1E+20", "1.5E-07"), as the platform writes a Single.
std::string Format_Single(float value);
// The same form with the fewest significant digits (7, 8 or 9) that read back as the same
// 32-bit value; equal to Format_Single whenever 7 digits are enough. Used for XML.
std::string Format_Single_Exact(float value);
// General number form of a double: at most 15 significant digits.
std::string Format_Double(double value);
// The same form with the fewest significant digits (15, 16 or 17) that read back as the
// same double. Used for XML.
std::string Format_Double_Exact(double value);
// Fixed form with exactly `decimals` decimals, rounded, locale decimal separator,
// no group separators ("35.7339", "-78.7478", "0.0000").
std::string Format_Fixed(double value, int decimals);
// General date form: short date, a blank and long time; the date alone at midnight,
// the time alone on day zero (1899-12-30).
std::string Format_Date(double serial);
// "True" or "False".
std::string Format_Boolean(bool value);

// Text to number with the locale's decimal separator; blanks around the value allowed,
// a leading sign, digits with an optional fraction and exponent. Type mismatch otherwise.
double Parse_Number(std::string_view text);
// True when Parse_Number would succeed.
bool Is_Number_Text(std::string_view text);
// Text to a date serial: the locale's short date with an optional time (long time
// pattern, 12- or 24-hour), a time alone, or ISO 8601 "yyyy-mm-ddThh:mm:ss".
// Type mismatch when the text is no date.
double Parse_Date(std::string_view text);
// Text to Boolean: "True"/"False" in any letter case, or a number (non-zero is true).
bool Parse_Boolean(std::string_view text);

// Date serial from calendar parts (proleptic Gregorian), and back. The serial of
// 1899-12-30 00:00:00 is 0; times before day 0 have a negative whole part and a positive
// fraction counted from that day, as the platform does. Invalid parts raise Type mismatch.
double Serial_From_Parts(int year, int month, int day, int hour, int minute, int second);
struct Date_Parts {
  int year, month, day, hour, minute, second;
};
Date_Parts Parts_From_Serial(double serial);  // rounded to the nearest second

}  // namespace morvek::detail
