// Number and Boolean texts; the 32-bit float forms are in float_text.cpp. All conversions
// go through std::to_chars/std::from_chars, which ignore the C locale, and then swap in the
// thread's decimal separator, so a host that calls setlocale never changes our output.
//
// The general form is the printf "%G" rule at a fixed precision P (7 for a 32-bit float,
// 15 for a double): round to P significant digits; if the decimal exponent X of the rounded
// value satisfies -4 <= X < P, write it plainly, otherwise as mantissa "E" sign and at least
// two exponent digits; trailing zeros (and a bare separator) are dropped. For a Single that
// means plain text for 0.0001 <= |x| < 9999999.5 ("0.0001", "1234567") and exponent form
// outside ("1E-05", "1.5E-07", "1E+07", "1.234568E+07").

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include "common/localized_number.hpp"
#include "common/names.hpp"
#include "common/number_scan_text.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/regional_settings.hpp"

namespace morvek::detail {

namespace {

// "%.*G" of the exact binary value, without the C locale.
std::string General_Form(double value, int precision) {
  if (!std::isfinite(value)) return Non_Finite_Text(value);
  if (value == 0) return "0";  // also negative zero
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return Localize_Buffer(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace

std::string Format_Double(double value) { return General_Form(value, 15); }

std::string Format_Double_Exact(double value) {
  if (!std::isfinite(value)) return Non_Finite_Text(value);
  for (int digits : {15, 16}) {
    std::string text = General_Form(value, digits);
    if (Parse_Number(text) == value) return text;
  }
  return General_Form(value, 17);
}

std::string Format_Fixed(double value, int decimals) {
  if (decimals < 0 || decimals > 99) Raise(error_number::Invalid_Procedure_Call);
  if (!std::isfinite(value)) return Non_Finite_Text(value);
  // Halves round away from zero (2.5 -> "3", 0.03125 -> "0.0313"), as the platform's
  // number formatting does; to_chars would round an exact binary half to even. A value
  // exactly halfway is nudged one ulp outward, which cannot cross any other rounding step.
  if (decimals <= 22 && std::fabs(value) < 0x1p52) {
    double scale = 1;  // 10^decimals, exact up to 10^22
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const double scaled = value * scale;
    const bool exact = std::fma(value, scale, -scaled) == 0;
    if (exact && std::fabs(scaled - std::trunc(scaled)) == 0.5)
      value = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  // The largest double has 309 integer digits, and there are at most 99 decimals.
  char buffer[420];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  char* text = buffer;
  std::size_t size = static_cast<std::size_t>(result.ptr - buffer);
  // A value that rounds to zero shows no sign ("0.0000", not "-0.0000").
  if (size > 0 && text[0] == '-' &&
      std::string_view(text, size).find_first_not_of("-0.") == std::string_view::npos) {
    ++text;
    --size;
  }
  return Localize_Buffer(text, size);
}

std::string Format_Boolean(bool value) { return value ? "True" : "False"; }

double Parse_Number(std::string_view text) {
  double value = 0;
  switch (Scan_Number(text, value)) {
    case Number_Scan::Ok:
      return value;
    case Number_Scan::Overflow:
      Raise(error_number::Overflow);
    case Number_Scan::Not_A_Number:
      break;
  }
  Raise(error_number::Type_Mismatch);
}

bool Is_Number_Text(std::string_view text) {
  double value = 0;
  return Scan_Number(text, value) == Number_Scan::Ok;
}

bool Parse_Boolean(std::string_view text) {
  std::string_view word = Trim_Blanks(text);
  if (Equal_Ignoring_Case(word, "true")) return true;
  if (Equal_Ignoring_Case(word, "false")) return false;
  return Parse_Number(word) != 0;
}

}  // namespace morvek::detail
