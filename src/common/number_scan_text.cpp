// The one number reader behind Parse_Number, Is_Number_Text and Parse_Boolean. It checks
// the grammar itself and leaves the digits to std::from_chars, so that no C-locale setting
// and no hex, "inf" or "nan" spelling slips through.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "common/number_scan_text.hpp"
#include "morvek/regional_settings.hpp"

namespace morvek::detail {

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Rough decimal magnitude of digits "int.frac" times 10^exponent, only used to tell an
// overflow from an underflow when from_chars reports the value out of range.
long long Decimal_Magnitude(std::string_view int_digits, std::string_view frac_digits,
                            long long exponent) {
  std::size_t lead = int_digits.find_first_not_of('0');
  if (lead != std::string_view::npos)
    return static_cast<long long>(int_digits.size() - lead) + exponent;
  std::size_t frac_lead = frac_digits.find_first_not_of('0');
  if (frac_lead == std::string_view::npos) return -1;  // all zeros: never out of range
  return exponent - static_cast<long long>(frac_lead);
}

}  // namespace

std::string_view Trim_Blanks(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

Number_Scan Scan_Number(std::string_view text, double& value) {
  std::string_view rest = Trim_Blanks(text);
  std::string_view separator = Regional_Settings::Current().decimal_separator;
  if (separator.empty()) separator = ".";

  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  auto take_digits = [&rest]() {
    std::size_t n = 0;
    while (n < rest.size() && Is_Digit(rest[n])) ++n;
    std::string_view digits = rest.substr(0, n);
    rest.remove_prefix(n);
    return digits;
  };
  std::string_view int_digits = take_digits();
  std::string_view frac_digits;
  if (rest.substr(0, separator.size()) == separator) {
    rest.remove_prefix(separator.size());
    frac_digits = take_digits();
  }
  if (int_digits.empty() && frac_digits.empty()) return Number_Scan::Not_A_Number;

  long long exponent = 0;
  std::string_view exp_text;
  if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
    rest.remove_prefix(1);
    bool exp_negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      exp_negative = rest.front() == '-';
      rest.remove_prefix(1);
    }
    exp_text = take_digits();
    if (exp_text.empty()) return Number_Scan::Not_A_Number;
    for (char c : exp_text) exponent = std::min(exponent * 10 + (c - '0'), 100000000LL);
    if (exp_negative) exponent = -exponent;
  }
  if (!rest.empty()) return Number_Scan::Not_A_Number;

  // The same number in the C form that from_chars reads.
  std::string c_text(int_digits.empty() ? "0" : int_digits);
  if (!frac_digits.empty()) c_text.append(".").append(frac_digits);
  c_text.append("e").append(std::to_string(exponent));

  double magnitude = 0;
  auto result = std::from_chars(c_text.data(), c_text.data() + c_text.size(), magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    if (Decimal_Magnitude(int_digits, frac_digits, exponent) > 0) return Number_Scan::Overflow;
    magnitude = 0;
  } else if (result.ec != std::errc() || result.ptr != c_text.data() + c_text.size()) {
    return Number_Scan::Not_A_Number;
  }
  if (!std::isfinite(magnitude)) return Number_Scan::Overflow;
  value = negative ? -magnitude : magnitude;
  return Number_Scan::Ok;
}

}  // namespace morvek::detail
