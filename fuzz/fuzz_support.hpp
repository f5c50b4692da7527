#pragma once
// Shared pieces of the fuzz targets: a check that aborts with a message (libFuzzer then
// saves the input as a crash), and the two regional settings the text checks run under.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "morvek/regional_settings.hpp"

namespace morvek::fuzz {

[[noreturn]] inline void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void Check(bool condition, std::string_view what) {
  if (!condition) Fail(what);
}

// The default settings ("." and M/d/yyyy h:mm:ss AM/PM), or "," with dd.MM.yyyy HH:mm:ss.
inline Regional_Settings Settings_Number(unsigned choice) {
  Regional_Settings settings = Regional_Settings::US_English();
  if (choice % 2 == 1) {
    settings.decimal_separator = ",";
    settings.short_date_pattern = "dd.MM.yyyy";
    settings.long_time_pattern = "HH:mm:ss";
  }
  return settings;
}

}  // namespace morvek::fuzz
