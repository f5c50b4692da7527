#pragma once
// Shared steps of the number writers: the texts of non-finite values, and turning a
// C-locale number text ("-1.5e-07") into the thread's form ("-1,5E-07").

#include <cmath>
#include <string>
#include <string_view>

#include "morvek/regional_settings.hpp"

namespace morvek::detail {

// Texts for values that ordinary data never holds; stable so that logs and tests agree.
inline std::string Non_Finite_Text(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

// The thread's decimal separator in place of '.', and the exponent letter upper case.
inline std::string Localize(std::string_view c_text) {
  const std::string& setting = Regional_Settings::Current().decimal_separator;
  if (setting.size() <= 1) {  // the usual case: one character for another
    const char separator = setting.empty() ? '.' : setting[0];
    std::string out(c_text);
    for (char& c : out) {
      if (c == '.')
        c = separator;
      else if (c == 'e')
        c = 'E';
    }
    return out;
  }
  std::string out;
  out.reserve(c_text.size() + setting.size());
  for (char c : c_text) {
    if (c == '.')
      out += setting;
    else
      out += c == 'e' ? 'E' : c;
  }
  return out;
}

}  // namespace morvek::detail
