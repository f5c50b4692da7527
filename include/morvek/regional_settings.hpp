#pragma once
// Per-thread regional settings: every text form of a number, a date or a Boolean (XML,
// monitor labels, variant conversions) uses the calling thread's settings. The default is
// the US English form: "." as decimal separator, "M/d/yyyy" and "h:mm:ss AM/PM", so the
// serial 36892.5 writes as "1/1/2001 12:00:00 PM".

#include <string>
#include "morvek/export.hpp"

namespace morvek {

struct MORVEK_EXPORT Regional_Settings {
  std::string decimal_separator = ".";
  // Short date pattern: d, dd, M, MM, yy, yyyy and literal separators.
  std::string short_date_pattern = "M/d/yyyy";
  // Long time pattern: h, hh (12-hour), H, HH (24-hour), m, mm, s, ss, and "AM/PM" or
  // "tt" for the AM/PM text; other characters are literal.
  std::string long_time_pattern = "h:mm:ss AM/PM";
  std::string am_text = "AM";
  std::string pm_text = "PM";

  // The calling thread's settings (the default until Set is called on this thread).
  static const Regional_Settings& Current();
  // Replaces the calling thread's settings; other threads keep theirs. Settings whose
  // texts could not be read back as written raise Invalid procedure call (5) and change
  // nothing: a decimal separator with a digit, "+", "-", "E" or "e" in it, a digit among
  // the separators of the date or time pattern, or the same AM and PM text.
  static void Set(const Regional_Settings& settings);
  // The US English default.
  static Regional_Settings US_English() { return Regional_Settings{}; }
};

}  // namespace morvek
