#pragma once
// Helpers for the text-form tests: regional settings for one test, and error checks.

#include <gtest/gtest.h>

#include <functional>

#include "morvek/error.hpp"
#include "morvek/regional_settings.hpp"
#include "support/expect_error.hpp"

namespace morvek::testing_support {

// The German-style settings: "," with "dd.MM.yyyy" and "HH:mm:ss".
inline Regional_Settings German_Settings() {
  Regional_Settings settings;
  settings.decimal_separator = ",";
  settings.short_date_pattern = "dd.MM.yyyy";
  settings.long_time_pattern = "HH:mm:ss";
  return settings;
}

// Installs settings on this thread for the lifetime of the guard, then the US default.
class Settings_Guard {
 public:
  explicit Settings_Guard(const Regional_Settings& settings) { Regional_Settings::Set(settings); }
  ~Settings_Guard() { Regional_Settings::Set(Regional_Settings::US_English()); }
  Settings_Guard(const Settings_Guard&) = delete;
  Settings_Guard& operator=(const Settings_Guard&) = delete;
};

using test::Error_Number_Of;

}  // namespace morvek::testing_support
