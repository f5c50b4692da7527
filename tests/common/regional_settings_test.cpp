// Regional settings that would make written texts read back as something else are
// refused; real locales' settings are taken.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/text_forms.hpp"
#include "common/text_test_support.hpp"
#include "morvek/regional_settings.hpp"
#include "support/expect_error.hpp"

namespace morvek::testing_support {
namespace {

using test::Error_Number_Of;

// The text in why goes to SCOPED_TRACE, so a failure names the setting that caused it.
struct Settings_Case {
  const char* why;
  Regional_Settings settings;
};

// The defaults are US forms, so each case spells out only what it varies.
Regional_Settings With(std::string decimal, std::string date = "M/d/yyyy",
                       std::string time = "h:mm:ss AM/PM", std::string am = "AM",
                       std::string pm = "PM") {
  return Regional_Settings{std::move(decimal), std::move(date), std::move(time), std::move(am),
                           std::move(pm)};
}

// A digit as the separator wrote 77.27 as "77127", which read back as 77127.
TEST(Regional_Settings, SeparatorsThatCannotReadBackAreRefusedAndChangeNothing) {
  // A digit between fields merges with them: under "d1M1yyyy" 1 January 2001 would be written
  // 11112001, with no way to tell the separators from the date.
  const Settings_Case refused[] = {
      {"a digit as decimal separator", With("1")},
      {"a digit in a longer separator", With(".0")},
      {"a minus sign", With("-")},
      {"a plus sign", With("+")},
      {"the exponent letter", With("E")},
      {"the exponent letter in lower case", With("e")},
      {"a digit between the date's fields", With(",", "d1M1yyyy")},
      {"a digit between the time's fields", With(",", "dd.MM.yyyy", "HH0mm0ss")},
      {"one text for AM and PM", With(".", "M/d/yyyy", "h:mm:ss tt", "X", "X")},
      {"AM and PM differing in letter case only", With(".", "M/d/yyyy", "h:mm tt", "am", "AM")},
  };
  // Starts from a decimal comma, unlike the points and signs in most cases, so a refused setting
  // that was still taken would show in the checks below.
  Settings_Guard german(German_Settings());
  for (const Settings_Case& c : refused) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Error_Number_Of([&] { Regional_Settings::Set(c.settings); }), 5);
    EXPECT_EQ(Regional_Settings::Current().decimal_separator, ",");
    EXPECT_EQ(detail::Format_Single(77.27f), "77,27");
  }
  std::printf("reliability: regional settings: %zu ambiguous settings refused\n",
              std::size(refused));
}

TEST(Regional_Settings, LocalesSettingsAreTakenAndReadBack) {
  // Two cases border on refused ones. A minus sign is accepted between date fields though not as
  // decimal separator, and equal AM and PM texts pass when both are empty and the time pattern is
  // a 24-hour one.
  const Settings_Case taken[] = {
      {"US English", Regional_Settings::US_English()},
      {"German", German_Settings()},
      {"Swiss: the point for decimals and dates", With(".", "dd.MM.yyyy", "HH:mm:ss")},
      {"Finnish: the point between hours and minutes", With(",", "d.M.yyyy", "H.mm.ss")},
      {"a longer separator", With("<>")},
      {"a sign between the date's fields", With(",", "yyyy-MM-dd", "HH:mm:ss")},
      {"no AM and PM texts", With(".", "M/d/yyyy", "HH:mm:ss", "", "")},
  };
  for (const Settings_Case& c : taken) {
    SCOPED_TRACE(c.why);
    // Declared inside the loop so that each case runs under its own settings.
    Settings_Guard guard(c.settings);
    EXPECT_EQ(Regional_Settings::Current().decimal_separator, c.settings.decimal_separator);
    // The parsed number is narrowed to float before comparing, because 77.27f and the wider 77.27
    // are different values.
    EXPECT_EQ(static_cast<float>(detail::Parse_Number(detail::Format_Single(77.27f))), 77.27f);
    const double serial = 36892.5;  // 1 January 2001, noon
    EXPECT_DOUBLE_EQ(detail::Parse_Date(detail::Format_Date(serial)), serial);
  }
}

}  // namespace
}  // namespace morvek::testing_support
