#pragma once
// Text forms of the values the command writes: ISO 8601 times and numbers that read back
// as the same 32-bit float. They do not depend on regional settings: files written for
// other programs use one fixed form. Dates and their text come from morvek/time.hpp.

#include <optional>
#include <string>
#include <string_view>

namespace morvek::tool {

// A date serial (days since 1899-12-30, UTC) as "2009-08-01T19:49:11Z", to the second, or
// "2009-08-01T19:49:11.400Z" when the time has a fraction of a second (to the
// millisecond); empty for a serial that is no date of the library (NaN, outside the years
// 100 to 9999), as a row another program wrote may hold.
std::string Iso_Time(double serial);
// The same appended to `out`, without a string of its own.
void Append_Iso_Time(std::string& out, double serial);

// The shortest fixed-point text that reads back as the same float ("35.5", "-78.7478"),
// never with an exponent, so that GPX and CSV readers take it.
std::string Float_Text(float value);
void Append_Float(std::string& out, float value);
// A coordinate of a reading: its exact value (a complete fix's, as a double's shortest
// text) when it has one beyond its Single, else the Single's text.
std::string Coordinate_Text(float single, const std::optional<double>& exact);
// The same for a double (an exact coordinate, an altitude).
std::string Double_Text(double value);
void Append_Double(std::string& out, double value);

// A number with `decimals` digits after the point ("12.35").
std::string Fixed_Text(double value, int decimals);

// A JSON string with its quotes (morvek/text.hpp's Json_String inside them).
std::string Json_Quoted(std::string_view text);
// A JSON number to ten significant digits, or null for NaN and the infinities.
std::string Json_Number(double value);

}  // namespace morvek::tool
