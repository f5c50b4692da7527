/*
 * Turns times and numbers into text for output files. The Append functions do the work on a string
 * the caller supplies, and Iso_Time, Float_Text and Double_Text wrap them for single values.
 * Shortest forms come from std::to_chars, fixed digit counts from snprintf.
 */
#include "value_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "morvek/error.hpp"
#include "morvek/text.hpp"
#include "morvek/time.hpp"

namespace morvek::tool {

void Append_Iso_Time(std::string& out, double serial) {
  // A time with a fraction of a second (a receiver's 10 Hz fix) keeps its milliseconds.
  try {
    Append_Iso_8601(out, serial, Iso_Precision::Milliseconds_If_Any);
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
  // Enough for any finite float without an exponent: the largest has 39 digits, and the smallest
  // are a long run of zeros after the point.
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) end = text;
  out.append(text, end);
}

void Append_Double(std::string& out, double value) {
  // Larger than the float's buffer because a double can have 309 digits before the point, or over
  // 300 zeros after it.
  char text[400];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) end = text;
  out.append(text, end);
}

std::string Double_Text(double value) {
  std::string text;
  Append_Double(text, value);
  return text;
}

std::string Coordinate_Text(float single, const std::optional<double>& exact) {
  // The round trip through float tells whether the exact value holds more than the Single can:
  // 35.5 survives it and takes the Single's text, while 35.123456789 does not and is written as a
  // double.
  if (exact && static_cast<double>(static_cast<float>(*exact)) != *exact)
    return Double_Text(*exact);
  return Float_Text(single);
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

std::string Json_Quoted(std::string_view text) { return "\"" + Json_String(text) + "\""; }

std::string Json_Number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // This may give an exponent, such as 1e-05, which JSON allows.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace morvek::tool
