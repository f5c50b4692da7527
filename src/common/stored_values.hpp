#pragma once
// Checks for values that enter a record: only what can be stored, written as XML and read
// back gets in. A NaN or an infinity has no text form the reader accepts and no column
// value a load accepts, so setters refuse it with Overflow (6) and keep the old value.

#include <cmath>

#include "morvek/error.hpp"

namespace morvek::detail {

// The platform's date range: 1 January 100 to 31 December 9999 (the upper end exclusive).
inline constexpr double kMin_Date_Serial = -657434.0;
inline constexpr double kMax_Date_Serial = 2958466.0;

// The value itself, or Overflow (6) for a NaN or an infinity.
inline float Finite_Single(float value) {
  if (!std::isfinite(value)) Raise(error_number::Overflow);
  return value;
}

inline double Finite_Double(double value) {
  if (!std::isfinite(value)) Raise(error_number::Overflow);
  return value;
}

// The serial itself, or Overflow (6) when it is no date of the platform's range.
inline double Date_Serial(double serial) {
  if (!(serial >= kMin_Date_Serial && serial < kMax_Date_Serial)) Raise(error_number::Overflow);
  return serial;
}

}  // namespace morvek::detail
