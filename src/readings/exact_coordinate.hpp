#pragma once
// The exact value of a coordinate. A complete fix keeps the double of its decimal text; a
// Single stands for the decimal value of its shortest text (35.7339f for 35.7339). A
// coordinate read back (from a row or an XML text) is kept exactly only when it is
// neither: not the Single widened, nor the double of the Single's shortest text (what an
// engine that binds Singles as text stores, and what the complete fix of a short decimal
// such as 48.1173 is anyway).

#include <charconv>

namespace morvek::detail {

// The double of the Single's shortest decimal text.
inline double Decimal_Of_Single(float single) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, single);
  double value = single;
  if (error == std::errc()) std::from_chars(text, end, value);
  return value;
}

inline bool Is_Beyond_Single(double value, float single) {
  return value != static_cast<double>(single) && value != Decimal_Of_Single(single);
}

}  // namespace morvek::detail
