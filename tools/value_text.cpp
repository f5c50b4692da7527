#include "value_text.hpp"

#include <charconv>
#include <cstdio>

#include "morvek/error.hpp"
#include "morvek/time.hpp"

namespace morvek::tool {

void Append_Iso_Time(std::string& out, double serial) {
  try {
    Append_Iso_8601(out, serial, Iso_Precision::Seconds);
  } catch (const Error&) {
    // No date: the time stays empty rather than failing the whole output.
  }
}

std::string Iso_Time(double serial) {
  std::string text;
  Append_Iso_Time(text, serial);
  return text;
}

void Append_Float(std::string& out, float value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) end = text;
  out.append(text, end);
}

std::string Float_Text(float value) {
  std::string text;
  Append_Float(text, value);
  return text;
}

std::string Fixed_Text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace morvek::tool
