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
  const std::string& separator = Regional_Settings::Current().decimal_separator;
  std::string out;
  out.reserve(c_text.size() + separator.size());
  for (char c : c_text) {
    if (c == '.')
      out += separator.empty() ? std::string_view(".") : std::string_view(separator);
    else
      out += c == 'e' ? 'E' : c;
  }
  return out;
}

// The same for a text in a scratch buffer of the caller's, which it may change: with a
// one-character separator (the usual case) the text is fixed up where it lies and copied
// once.
inline std::string Localize_Buffer(char* text, std::size_t size) {
  const std::string& separator = Regional_Settings::Current().decimal_separator;
  if (separator.size() > 1) return Localize(std::string_view(text, size));
  const char point = separator.empty() ? '.' : separator[0];
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '.')
      text[i] = point;
    else if (text[i] == 'e')
      text[i] = 'E';
  }
  return std::string(text, size);
}

}  // namespace morvek::detail
