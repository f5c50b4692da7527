// Date serials and date-time texts: calendar parts with the negative-serial rule, the
// general date form in two locales, the reader's accepted and rejected texts, and the
// round trip of every written form.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>

#include "common/text_forms.hpp"
#include "text_test_support.hpp"

namespace morvek {
namespace {

using detail::Format_Date;
using detail::Parse_Date;
using detail::Parts_From_Serial;
using detail::Serial_From_Parts;
using testing_support::Error_Number_Of;
using testing_support::German_Settings;
using testing_support::Settings_Guard;

// Serials count days, so one second is 1/86400 of a unit.
constexpr double kSecond = 1.0 / 86400.0;
// 2001-01-01 12:34:56, the reference instant of the host guide.
const double kReference = 36892.0 + (12 * 3600 + 34 * 60 + 56) * kSecond;

struct Parts_Case {
  int year, month, day, hour, minute, second;
  double serial;
};

// Before day 0 the whole part counts days back and the fraction still runs forward.
TEST(Date_Serial, PartsAndSerialsBothWays) {
  // For example, -2.75 is two days before 1899-12-30 at 0.75 of a day, so 1899-12-28 18:00.
  // Serials 60 and 61 are February 28 and March 1, since 1900 has no February 29. The last two
  // rows are the first and last day of the range.
  const Parts_Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},    {1899, 12, 30, 12, 0, 0, 0.5},
      {1899, 12, 29, 12, 0, 0, -1.5},  {1899, 12, 28, 18, 0, 0, -2.75},
      {1899, 12, 31, 0, 0, 0, 1.0},    {1900, 2, 28, 0, 0, 0, 60.0},
      {1900, 3, 1, 0, 0, 0, 61.0},     {2000, 2, 29, 0, 0, 0, 36585.0},
      {2001, 1, 1, 0, 0, 0, 36892.0},  {2001, 1, 1, 12, 34, 56, kReference},
      {100, 1, 1, 0, 0, 0, -657434.0}, {9999, 12, 31, 0, 0, 0, 2958465.0},
  };
  for (const auto& c : cases) {
    // The tolerance of 1e-9 day is under a tenth of a millisecond, so it absorbs floating-point
    // error but not a wrong second.
    EXPECT_NEAR(Serial_From_Parts(c.year, c.month, c.day, c.hour, c.minute, c.second), c.serial,
                1e-9)
        << c.serial;
    const detail::Date_Parts parts = Parts_From_Serial(c.serial);
    EXPECT_EQ(parts.year, c.year) << c.serial;
    EXPECT_EQ(parts.month, c.month) << c.serial;
    EXPECT_EQ(parts.day, c.day) << c.serial;
    EXPECT_EQ(parts.hour, c.hour) << c.serial;
    EXPECT_EQ(parts.minute, c.minute) << c.serial;
    EXPECT_EQ(parts.second, c.second) << c.serial;
  }
}

TEST(Date_Serial, RoundsToTheNearestSecondAcrossMidnight) {
  // 0.4 seconds before midnight rounds up, and the carry must move the date too: December 31
  // becomes January 1 at 0:00:00.
  const detail::Date_Parts up = Parts_From_Serial(36892.0 - 0.4 * kSecond);
  EXPECT_EQ(up.day, 1);
  EXPECT_EQ(up.hour, 0);
  EXPECT_EQ(up.second, 0);
  // -1.9999999 is 1899-12-29 23:59:59.99: it rounds to day 0's midnight.
  const detail::Date_Parts negative = Parts_From_Serial(-1.9999999);
  EXPECT_EQ(negative.day, 30);
  EXPECT_EQ(negative.hour, 0);
  // -0.5 shares its day with 0.5: 1899-12-30 12:00.
  EXPECT_EQ(Parts_From_Serial(-0.5).day, 30);
  EXPECT_EQ(Parts_From_Serial(-0.5).hour, 12);
}

// Impossible calendar parts give 13, while a serial outside the range gives 6.
TEST(Date_Serial, InvalidPartsAndRanges) {
  // A row breaks one field, mostly by the smallest step: year 99 and 10000 lie just outside 100 to
  // 9999, and April 31 and 1900-02-29 fail on the length of the month.
  const int bad_parts[][6] = {
      {2001, 13, 1, 0, 0, 0}, {2001, 0, 1, 0, 0, 0},  {2001, 1, 0, 0, 0, 0},
      {2001, 4, 31, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {99, 12, 31, 0, 0, 0},
      {10000, 1, 1, 0, 0, 0}, {2001, 1, 1, 24, 0, 0}, {2001, 1, 1, 0, 60, 0},
      {2001, 1, 1, 0, 0, 60}, {2001, 1, 1, -1, 0, 0},
  };
  for (const auto& p : bad_parts)
    EXPECT_EQ(Error_Number_Of([&] { Serial_From_Parts(p[0], p[1], p[2], p[3], p[4], p[5]); }), 13)
        << p[0] << "-" << p[1] << "-" << p[2] << " " << p[3] << ":" << p[4] << ":" << p[5];
  // The first two are the whole days just beyond either end. The rest cannot be converted to an
  // integer day in C++ without undefined behavior, so they have to be refused before any
  // conversion.
  for (double serial : {2958466.0, -657435.0, 1e300, std::nan(""), HUGE_VAL})
    EXPECT_EQ(Error_Number_Of([&] { Parts_From_Serial(serial); }), 6) << serial;
  // The top of the range does not round past it: it is the range's last second.
  for (double serial : {2958465.9999999, 2958465.99999999, std::nextafter(2958466.0, 0.0)}) {
    // 2958465.9999999 is about 0.009 seconds before the end, so plain rounding would give year
    // 10000, which Serial_From_Parts refuses.
    const detail::Date_Parts top = Parts_From_Serial(serial);
    EXPECT_EQ(Serial_From_Parts(top.year, top.month, top.day, top.hour, top.minute, top.second),
              Serial_From_Parts(9999, 12, 31, 23, 59, 59));
  }
}

// Serves both directions: the text expected from the writer, or the text given to the reader with
// the serial it must yield.
struct Text_Case {
  double serial;
  const char* text;
};

// A midnight time is left out, and so is day zero, unless both apply: 0.0 is written as "12:00:00
// AM". The choice is made after rounding to the second, so 0.4 seconds past midnight still gives a
// date alone. -0.25 lies on day zero, where its fraction runs forward to 6:00 AM.
TEST(Format_Date, GeneralFormUnitedStates) {
  const Text_Case cases[] = {
      {36892.0, "1/1/2001"},
      {kReference, "1/1/2001 12:34:56 PM"},
      {kReference - 36892.0, "12:34:56 PM"},  // a time alone on day zero
      {0.0, "12:00:00 AM"},
      {36892.5, "1/1/2001 12:00:00 PM"},
      {36892.0 + 13.0 / 24, "1/1/2001 1:00:00 PM"},
      {36892.0 + kSecond, "1/1/2001 12:00:01 AM"},
      {36892.0 + 0.4 * kSecond, "1/1/2001"},  // rounds down to midnight
      {36893.0 - 0.4 * kSecond, "1/2/2001"},  // rounds up to the next midnight
      {-1.5, "12/29/1899 12:00:00 PM"},
      {-0.25, "6:00:00 AM"},
      {2958465.0 + 86399 * kSecond, "12/31/9999 11:59:59 PM"},
      {-657434.0, "1/1/0100"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format_Date(c.serial), c.text) << c.serial;
  EXPECT_EQ(Error_Number_Of([] { Format_Date(2958466.0); }), 6);
}

TEST(Format_Date, OtherPatterns) {
  {
    Settings_Guard german(German_Settings());
    EXPECT_EQ(Format_Date(kReference), "01.01.2001 12:34:56");
    EXPECT_EQ(Format_Date(36892.0 + 9.0 / 24), "01.01.2001 09:00:00");
    EXPECT_EQ(Format_Date(36892.0), "01.01.2001");
    EXPECT_EQ(Format_Date(0.75), "18:00:00");
  }
  // The quoted h is literal text between hour and minute, and the pattern has no seconds, so the
  // 56 seconds of the reference instant are not written.
  Regional_Settings custom;
  custom.short_date_pattern = "yyyy/MM/dd";
  custom.long_time_pattern = "tt hh'h'mm";
  custom.am_text = "am";
  custom.pm_text = "pm";
  Settings_Guard guard(custom);
  EXPECT_EQ(Format_Date(kReference), "2001/01/01 pm 12h34");
}

// Without AM or PM the hour is read on the 24-hour clock, and seconds may be missing. The
// year-first form with dashes is accepted beside the locale's own pattern, with a "T" or a blank
// before the time.
TEST(Parse_Date, AcceptedTextsUnitedStates) {
  const Text_Case cases[] = {
      {36892.0, "1/1/2001"},
      {36892.0, "  01/01/2001  "},
      {36892.0, "1/1/01"},  // two-digit years 00-29 are this century
      {36161.0, "1/1/99"},
      {kReference, "1/1/2001 12:34:56 PM"},
      {kReference, "1/1/2001   12:34:56 pm"},
      {kReference, "1/1/2001 12:34:56"},  // 24-hour form
      {36892.0 + 13.0 / 24, "1/1/2001 13:00:00"},
      {36892.0 + 13.0 / 24 + 5 * 60 * kSecond, "1/1/2001 1:05 PM"},
      {kReference - 36892.0, "12:34:56 PM"},
      {0.0, "12:00:00 AM"},
      {0.0, "0:00"},
      {-1.5, "12/29/1899 12:00:00 PM"},
      {kReference, "2001-01-01T12:34:56"},
      {kReference, "2001-01-01 12:34:56"},
      {36892.0, "2001-01-01"},
      {36892.0 + 12.0 / 24 + 34 * 60 * kSecond, "2001-01-01T12:34"},
  };
  for (const auto& c : cases) EXPECT_NEAR(Parse_Date(c.text), c.serial, 1e-9) << c.text;
}

// Refusals worth keeping: a bare number is no date, "1/1/0099" is not taken as a two-digit year,
// month 13 is not swapped with the day, an hour needs its minutes, and the time may not precede
// the date.
TEST(Parse_Date, RejectedTexts) {
  const char* cases[] = {
      "",
      "   ",
      "abc",
      "36892",
      "2/30/2001",
      "13/1/2001",
      "1/1/10000",
      "1/1/0099",
      "1/1/2001 25:00:00",
      "13:00:00 PM",
      "12:60:00",
      "1/1/2001 12:34:56 XM",
      "1/1/2001x",
      "1/1/2001 12",
      "2001-13-01T00:00:00",
      "2001-01-01T12:34:56Z",
      "1/1",
      "12:34:56 PM 1/1/2001",
  };
  for (const char* text : cases)
    EXPECT_EQ(Error_Number_Of([&] { Parse_Date(text); }), 13) << '"' << text << '"';
}

// The pattern's leading zeros are optional when reading, and the year-first form works here as it
// does under the United States settings.
TEST(Parse_Date, OtherPatterns) {
  Settings_Guard german(German_Settings());
  EXPECT_NEAR(Parse_Date("01.01.2001 12:34:56"), kReference, 1e-9);
  EXPECT_NEAR(Parse_Date("1.1.2001"), 36892.0, 1e-9);
  // 36526 is 2000-01-01, so one second less is the last second of 1999.
  EXPECT_NEAR(Parse_Date("31.12.1999 23:59:59"), 36526.0 - kSecond, 1e-9);
  EXPECT_NEAR(Parse_Date("18:00:00"), 0.75, 1e-9);
  EXPECT_NEAR(Parse_Date("2001-01-01T12:34:56"), kReference, 1e-9);
  // Day and month swap places: the US order is no German date.
  EXPECT_EQ(Error_Number_Of([] { Parse_Date("12/31/1999"); }), 13);
  EXPECT_EQ(Error_Number_Of([] { Parse_Date("32.01.2001"); }), 13);
}

// Every text Format_Date writes reads back to the same second, in each locale.
TEST(Parse_Date, ReadsBackEveryWrittenForm) {
  // Puts the AM/PM text ahead of the time, so the reader has to recognize it before it has seen an
  // hour.
  Regional_Settings am_first;
  am_first.short_date_pattern = "yyyy/M/d";
  am_first.long_time_pattern = "tt h:mm:ss";
  const Regional_Settings locales[] = {Regional_Settings::US_English(), German_Settings(),
                                       am_first};
  std::mt19937 random(7u);
  std::uniform_real_distribution<double> serials(-657434.0, 2958465.0);
  for (const Regional_Settings& locale : locales) {
    Settings_Guard guard(locale);
    for (int i = 0; i < 20000; ++i) {
      // The written forms carry no fraction of a second, so the random serial is first brought to
      // a whole one.
      double serial = std::round(serials(random) * 86400.0) / 86400.0;
      if (i % 5 == 0) serial = std::trunc(serial);   // midnights: the date alone
      // Subtracting the truncated part keeps the sign: -1.75 becomes -0.75, which is 18:00 on day
      // zero. When i is a multiple of 35 both adjustments apply and the serial is zero.
      if (i % 7 == 0) serial -= std::trunc(serial);  // day zero: the time alone
      const std::string text = Format_Date(serial);
      const double back = Parse_Date(text);
      // Compares calendar parts, not serials, because two serials can name one moment: -0.25 and
      // 0.25 are both 1899-12-30 6:00.
      const detail::Date_Parts a = Parts_From_Serial(serial), b = Parts_From_Serial(back);
      ASSERT_TRUE(a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
                  a.minute == b.minute && a.second == b.second)
          << locale.short_date_pattern << " " << text << " " << serial << " " << back;
    }
  }
}

// The writer and reader keep the thread's split patterns between calls: every change of
// the settings must show at the next call, on that thread only.
TEST(Date_Text, FollowEachChangeOfTheThreadSettingsAtOnce) {
  Regional_Settings iso;
  iso.short_date_pattern = "yyyy-MM-dd";
  iso.long_time_pattern = "HH.mm.ss";
  // The second round switches to the German settings again after others were in use, so patterns
  // kept from the first round must not reappear wrongly.
  for (int round = 0; round < 2; ++round) {
    {
      Settings_Guard german(German_Settings());
      EXPECT_EQ(Format_Date(kReference), "01.01.2001 12:34:56");
      EXPECT_NEAR(Parse_Date("01.01.2001 12:34:56"), kReference, 1e-9);
      // Replaces the settings inside the guard's scope; the guard still puts back the earlier ones
      // when the block ends, as the check after it shows.
      Regional_Settings::Set(iso);
      EXPECT_EQ(Format_Date(kReference), "2001-01-01 12.34.56");
      EXPECT_NEAR(Parse_Date("2001-01-01 12.34.56"), kReference, 1e-9);  // "." after hours
      std::string other_thread;
      // The new thread has its own settings, so it writes the United States form although this
      // thread uses another. Joining before the comparison makes its result visible here.
      std::thread([&] { other_thread = Format_Date(kReference); }).join();
      EXPECT_EQ(other_thread, "1/1/2001 12:34:56 PM");
      EXPECT_EQ(Format_Date(kReference), "2001-01-01 12.34.56");
    }
    EXPECT_EQ(Format_Date(kReference), "1/1/2001 12:34:56 PM");
    // The reader must have switched back as well: with the United States pattern, the text it read
    // inside the block is now refused.
    EXPECT_EQ(Error_Number_Of([] { Parse_Date("01.01.2001"); }), 13);
  }
}

}  // namespace
}  // namespace morvek
