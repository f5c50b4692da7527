#pragma once
// Scanning of number texts in the thread's regional settings, shared by the number,
// Boolean and date readers.

#include <string_view>

namespace morvek::detail {

enum class Number_Scan { Ok, Not_A_Number, Overflow };

// Blanks (space, tab, CR, LF) removed from both ends.
std::string_view Trim_Blanks(std::string_view text);

// Reads [blanks] [sign] digits [separator digits] [E [sign] digits] [blanks], where the
// separator is the thread's decimal separator and at least one digit comes before the
// exponent. A magnitude beyond the double range gives Overflow; one too small for it
// reads as zero.
Number_Scan Scan_Number(std::string_view text, double& value);

}  // namespace morvek::detail
