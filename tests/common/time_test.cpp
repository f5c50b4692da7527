// The public calendar (morvek/time.hpp): civil UTC time with milliseconds both ways, and
// ISO 8601 text written and read. Expected serials were computed once with Python's
// datetime (days from 1899-12-30, then the milliseconds of the day / 86,400,000).

#include "morvek/time.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>

#include "common/text_forms.hpp"
#include "support/expect_error.hpp"

namespace morvek {

// Failures show the time as a person reads it.
void PrintTo(const Civil_Time& t, std::ostream* out) {
  *out << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
       << t.second << "." << t.millisecond;
}

namespace {

using test::Error_Number_Of;

struct Civil_Case {
  Civil_Time time;
  double serial;  // exact
};

// The whole part of a serial counts days and the fraction is the share of the day: 14:00 is 14 /
// 24 = 0.58333, and 400 ms add 400 / 86,400,000 = 0.00000463. For 1899-12-29 the whole part is -1,
// and 06:00:00.250 adds 0.2500028935 to its size, not to its value, which gives -1.2500028935.
const Civil_Case kCivil_Cases[] = {
    {{2024, 5, 18, 14, 0, 0, 0}, 45430.583333333336},
    {{2024, 5, 18, 14, 0, 0, 400}, 45430.58333796296},
    {{2001, 1, 1, 12, 34, 56, 0}, 36892.52425925926},
    {{1970, 1, 1, 0, 0, 0, 0}, Unix_Epoch_Serial},
    {{2000, 2, 29, 23, 59, 59, 500}, 36585.999994212965},
    {{1899, 12, 30, 0, 0, 0, 1}, 1.1574074074074074e-08},
    // Before day 0 the fraction still counts forward from the day's midnight.
    {{1899, 12, 29, 6, 0, 0, 250}, -1.2500028935185186},
    {{100, 1, 1, 0, 0, 0, 0}, -657434.0},
    {{9999, 12, 31, 23, 59, 59, 999}, 2958465.9999999884},
};

// The serials are compared with no tolerance, so each literal in the table needs enough digits to
// name one exact double.
TEST(Civil_Time, SerialsBothWaysToTheMillisecond) {
  for (const Civil_Case& c : kCivil_Cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(Serial_From_Civil(c.time), c.serial);
    EXPECT_EQ(Civil_From_Serial(c.serial), c.time);
  }
}

// Whole seconds give exactly the serials the library's readings and date text use.
TEST(Civil_Time, WholeSecondsAgreeWithTheLibrarysDates) {
  std::mt19937 random(19);
  // Days stop at 28 because every month has them; a drawn 30 could raise error 5 for February. The
  // years span the whole range that Serial_From_Civil accepts.
  std::uniform_int_distribution<int> year(100, 9999), month(1, 12), day(1, 28), hour(0, 23),
      sixty(0, 59), milli(0, 999);
  for (int i = 0; i < 2000; ++i) {
    Civil_Time t{
        year(random), month(random), day(random), hour(random), sixty(random), sixty(random), 0};
    SCOPED_TRACE(testing::Message() << t.year << "-" << t.month << "-" << t.day);
    ASSERT_EQ(Serial_From_Civil(t),
              detail::Serial_From_Parts(t.year, t.month, t.day, t.hour, t.minute, t.second));
    // Serial_From_Parts takes no milliseconds, so they join only after the two serials have been
    // compared.
    t.millisecond = milli(random);
    ASSERT_EQ(Civil_From_Serial(Serial_From_Civil(t)), t);
  }
}

// Rounding may carry into the next day, except at the top of the range: the double just below
// 2958466 is about 0.04 ms short of the year 10000, yet it gives the last millisecond of 9999 and
// not a date that has no serial.
TEST(Civil_Time, RoundsToTheNearestMillisecondWithinTheRange) {
  constexpr double kMillisecond = 1.0 / 86'400'000;
  // 0.4 ms before 2001-01-01 rounds up to its midnight, 0.6 ms before to the last
  // millisecond of the day before; a serial before day 0 rounds forward.
  EXPECT_EQ(Civil_From_Serial(36892.0 - 0.4 * kMillisecond), (Civil_Time{2001, 1, 1}));
  EXPECT_EQ(Civil_From_Serial(36892.0 - 0.6 * kMillisecond),
            (Civil_Time{2000, 12, 31, 23, 59, 59, 999}));
  // The fraction 0.9999999999 is 0.00864 ms short of a full day, so it rounds to the next midnight
  // and day -1 becomes day 0.
  EXPECT_EQ(Civil_From_Serial(-1.9999999999), (Civil_Time{1899, 12, 30}));
  // The top of the range stays on its last day.
  EXPECT_EQ(Civil_From_Serial(std::nextafter(2958466.0, 0.0)),
            (Civil_Time{9999, 12, 31, 23, 59, 59, 999}));
}

TEST(Civil_Time, PartsOrSerialsOutsideTheirRangeRaise) {
  // A year outside 100 to 9999 raises 6. Another field outside its own range raises 5 and is not
  // carried over: hour 24 does not become the next day, nor April 31 May 1.
  const std::pair<Civil_Time, int> bad[] = {
      {{99, 12, 31}, 6},
      {{10000, 1, 1}, 6},
      {{2001, 13, 1}, 5},
      {{2001, 0, 1}, 5},
      {{2001, 4, 31}, 5},
      {{1900, 2, 29}, 5},
      {{2001, 1, 0}, 5},
      {{2001, 1, 1, 24}, 5},
      {{2001, 1, 1, 0, 60}, 5},
      {{2001, 1, 1, 0, 0, 60}, 5},
      {{2001, 1, 1, -1}, 5},
      {{2001, 1, 1, 0, 0, 0, 1000}, 5},
      {{2001, 1, 1, 0, 0, 0, -1}, 5},
  };
  for (const auto& [time, number] : bad)
    EXPECT_EQ(Error_Number_Of([&] { Serial_From_Civil(time); }), number)
        << time.year << "-" << time.month << "-" << time.day << " " << time.hour << ":"
        << time.minute << ":" << time.second << "." << time.millisecond;
  // 2958466 is midnight of 10000-01-01 and -657435 is 0099-12-31, each the first whole day
  // outside. NaN compares false with every number, so a check that asks only whether a serial is
  // too small or too large would let it pass.
  for (double serial : {2958466.0, -657435.0, 1e300, std::nan(""), -HUGE_VAL})
    EXPECT_EQ(Error_Number_Of([&] { Civil_From_Serial(serial); }), 6) << serial;
}

TEST(Iso_8601, TextOfSerialsInEachPrecision) {
  struct Case {
    double serial;
    Iso_Precision precision;
    const char* text;
  };
  // Milliseconds_If_Any writes a fraction only when the milliseconds are not zero. Seconds rounds
  // to the nearest, so 00.400 becomes 00 and 05.600 becomes 06, but the last row keeps 59.999 at
  // 59, since the carry would reach the year 10000.
  const Case cases[] = {
      {45430.583333333336, Iso_Precision::Milliseconds_If_Any, "2024-05-18T14:00:00Z"},
      {45430.58333796296, Iso_Precision::Milliseconds_If_Any, "2024-05-18T14:00:00.400Z"},
      {45430.583333333336, Iso_Precision::Milliseconds, "2024-05-18T14:00:00.000Z"},
      {45430.58333796296, Iso_Precision::Seconds, "2024-05-18T14:00:00Z"},
      // 14:00:05.600 to the second is 14:00:06.
      {45430.58339814815, Iso_Precision::Seconds, "2024-05-18T14:00:06Z"},
      {-1.2500028935185186, Iso_Precision::Milliseconds_If_Any, "1899-12-29T06:00:00.250Z"},
      {-657434.0, Iso_Precision::Milliseconds_If_Any, "0100-01-01T00:00:00Z"},
      {2958465.9999999884, Iso_Precision::Milliseconds_If_Any, "9999-12-31T23:59:59.999Z"},
      {2958465.9999999884, Iso_Precision::Seconds, "9999-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Iso_8601_Text(c.serial, c.precision), c.text) << c.serial;
  std::string out = "at ";
  Append_Iso_8601(out, 36892.0);
  EXPECT_EQ(out, "at 2001-01-01T00:00:00Z");
  // 1e9 lies far past the last serial; the error must leave the caller's text as it was, with no
  // part of a time added.
  EXPECT_EQ(Error_Number_Of([&] { Append_Iso_8601(out, 1e9); }), 6);
  EXPECT_EQ(out, "at 2001-01-01T00:00:00Z");
}

TEST(Iso_8601, ReadsWhatPeopleType) {
  struct Case {
    const char* text;
    double serial;
    bool has_time;
  };
  // An offset is subtracted to reach UTC: 14:00+02:00 is 12:00, a fraction of 0.5, and 14:00-0500
  // is 19:00, or 0.791667. A time without an offset counts as UTC, so 14:00 and 14:00:00Z share
  // one serial.
  const Case cases[] = {
      {"2024-05-18", 45430.0, false},
      {"2024-05-18T14:00:00Z", 45430.583333333336, true},
      {"2024-05-18 14:00", 45430.583333333336, true},
      {"2024-05-18t14:00:00z", 45430.583333333336, true},
      {"2024-05-18T14:00:00.4Z", 45430.58333796296, true},
      {"2024-05-18T14:00:00,400", 45430.58333796296, true},
      // Digits past the millisecond are dropped, not rounded.
      {"2024-05-18T14:00:05.123999999", 45430.58339262731, true},
      {"2024-05-18T14:00:00+02:00", 45430.5, true},
      {"2024-05-18T14:00-0500", 45430.791666666664, true},
      // An offset can move the time to the day before.
      {"2024-05-18T01:30+02", 45429.979166666664, true},
      {"1899-12-29T06:00:00.250", -1.2500028935185186, true},
      {"0100-01-01", -657434.0, false},
      {"9999-12-31T23:59:59.999Z", 2958465.9999999884, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Iso_8601_Time> time = Parse_Iso_8601(c.text);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->serial, c.serial);
    EXPECT_EQ(time->has_time, c.has_time);
  }
  // Text that cannot be read gives an empty optional, not an error. The range applies after the
  // offset: 0100-01-01T00:30+01:00 is 23:30 on 0099-12-31 in UTC, and 9999-12-31T23:30-01:00 falls
  // in the year 10000. A fraction may have nine digits, as a row above does, but not ten.
  for (const char* text : {"",
                           "2024",
                           "2024-5-18",
                           "2024-05-18T",
                           "2024-05-18T14",
                           "2024-05-18T14:0",
                           "2024-05-18T14:00:",
                           "2024-05-18T14:00:00.",
                           "2024-05-18T14:00:00.1234567890",
                           "2024-05-18Z",
                           "2024-05-18  14:00",
                           " 2024-05-18",
                           "2024-05-18 ",
                           "2024-05-18T14:00Zx",
                           "2024-05-18T14:00+2",
                           "2024-05-18T14:00+24:00",
                           "2024-05-18T14:00+02:60",
                           "2024-05-18T24:00",
                           "2024-05-18T23:60",
                           "2024-05-18T23:59:60",
                           "2023-02-29",
                           "2024-04-31",
                           "2024-13-01",
                           "2024-00-10",
                           "0099-12-31",
                           "0100-01-01T00:30+01:00",
                           "9999-12-31T23:30-01:00",
                           "2024-05-18T14:00:00.4.5",
                           "2024-05-18X14:00",
                           "+2024-05-18",
                           "２０２４-05-18"})
    EXPECT_FALSE(Parse_Iso_8601(text)) << text;
}

TEST(Iso_8601, TextReadsBackAsTheSameMillisecond) {
  std::mt19937_64 random(8601);
  std::uniform_real_distribution<double> serial(-657434.0, 2958466.0);
  for (int i = 0; i < 5000; ++i) {
    const double s = serial(random);
    const std::string text = Iso_8601_Text(s, Iso_Precision::Milliseconds);
    const std::optional<Iso_8601_Time> back = Parse_Iso_8601(text);
    ASSERT_TRUE(back) << text;
    // A random s mostly falls between two milliseconds, so the serial read back can differ from
    // it; the rounded text is what must survive. The check after this one holds the text and
    // Civil_From_Serial to the same rounding.
    ASSERT_EQ(Iso_8601_Text(back->serial, Iso_Precision::Milliseconds), text) << s;
    ASSERT_EQ(back->serial, Serial_From_Civil(Civil_From_Serial(s))) << text;
  }
}

}  // namespace
}  // namespace morvek
