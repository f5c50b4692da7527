// Field conversions of $GPRMC: numbers, coordinates in 32-bit steps, fix times.

#include "nmea/nmea_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "common/text_forms.hpp"
#include "support/expected_coordinate.hpp"

namespace morvek::detail {
namespace {

using morvek::test::Expected_Coordinate;

// The split cuts at commas only, so twelve commas give thirteen fields. The checksum suffix is not
// a field of its own and reaches the reader of the last field still attached.
TEST(Nmea_Split, KeepsEmptyFieldsAndTheChecksumOnTheLastField) {
  auto fields = Split_Nmea_Fields("$GPRMC,,V,,,,,,,,,,N*53");
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[0], "$GPRMC");
  EXPECT_EQ(fields[1], "");
  EXPECT_EQ(fields[12], "N*53");
  // No comma still means one field, an empty one, so index 0 exists even for an empty line.
  EXPECT_EQ(Split_Nmea_Fields("").size(), 1u);
  EXPECT_EQ(Split_Nmea_Fields(" a , b").at(1), " b");  // nothing trimmed
}

TEST(Nmea_Number, ReadsNmeaFormWhateverTheRegionalSettings) {
  struct Case {
    const char* text;
    float value;
  };
  for (Case c :
       {Case{"012.3", 12.3f}, Case{"180.0", 180.0f}, Case{"0", 0.0f}, Case{"-1.5", -1.5f},
        Case{"+2", 2.0f}, Case{".5", 0.5f}, Case{"7.", 7.0f}, Case{"0.039560", 0.039560f}}) {
    auto got = Nmea_Number(c.text);
    ASSERT_TRUE(got) << c.text;
    // Exact equality is meant: the result must be the same float the compiler makes of the
    // literal.
    EXPECT_EQ(*got, c.value) << c.text;
  }
}

TEST(Nmea_Number, RefusesEverythingElse) {
  for (const char* text :
       {"", ".", "-", "+", " 1", "1 ", "1,5", "1e3", "0x10", "12.3.4", "A", "1.5*7B", "nan", "inf"})
    EXPECT_FALSE(Nmea_Number(text)) << '"' << text << '"';
  // Too large for a 32-bit float, however it is written.
  EXPECT_FALSE(Nmea_Number("340282357000000000000000000000000000000.0"));
  // 400 digits overflow even a double, so a failed conversion must be refused as well as a value
  // too large to narrow.
  EXPECT_FALSE(Nmea_Number(std::string(400, '9')));
  EXPECT_TRUE(Nmea_Number("340282346638528859811704183484516925440"));  // the largest float
}

TEST(Nmea_Number, ALongFractionStillConverts) {
  // The 5003 characters rule out a fixed-size buffer, and the last digit is far too small to move
  // the float off 1.
  auto got = Nmea_Number("1." + std::string(5000, '0') + "1");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 1.0f);
}

TEST(Nmea_Coordinate, FollowsThe32BitStepsExactly) {
  // The text is rounded to a float before degrees and minutes are split: 17959.9999 becomes 17960,
  // hence 179 degrees and 60 minutes. Sixty minutes and 360 degrees are accepted, with no range
  // check.
  for (const char* text : {"3544.032", "07844.867", "4807.038", "0000.0000", "8960.000000",
                           "36000.0000", "17959.9999", "0.0001", "5130.123456789", "-3544.032"}) {
    auto number = Nmea_Number(text);
    ASSERT_TRUE(number);
    auto got = Nmea_Coordinate(text);
    ASSERT_TRUE(got) << text;
    EXPECT_EQ(*got, Expected_Coordinate(*number)) << text;  // bit for bit
  }
}

TEST(Nmea_Coordinate, GivesDegreesPlusMinutesOverSixty) {
  // Within the rounding of the 32-bit steps (a few units of the 7th digit).
  EXPECT_NEAR(*Nmea_Coordinate("3544.032"), 35 + 44.032 / 60, 1e-5);
  EXPECT_NEAR(*Nmea_Coordinate("07844.867"), 78 + 44.867 / 60, 1e-5);
  // A leading minus sign mirrors the value exactly (truncation toward zero).
  EXPECT_EQ(*Nmea_Coordinate("-3544.032"), -*Nmea_Coordinate("3544.032"));
}

TEST(Nmea_Coordinate, DegreesBeyondSixteenBitsFail) {
  // Degrees are the value divided by 100, truncated toward zero, and must fit a signed 16-bit
  // integer: 32767.99 gives 32767, and -32768.99 still gives -32768.
  EXPECT_TRUE(Nmea_Coordinate("3276799"));    // 32767 degrees
  EXPECT_FALSE(Nmea_Coordinate("3276800"));   // 32768
  EXPECT_TRUE(Nmea_Coordinate("-3276899"));   // -32768
  EXPECT_FALSE(Nmea_Coordinate("-3276900"));  // -32769
  EXPECT_FALSE(Nmea_Coordinate("1e30"));
  EXPECT_FALSE(Nmea_Coordinate(""));
}

TEST(Nmea_Fix_Time, ReadsDdmmyyAndHhmmss) {
  EXPECT_EQ(*Nmea_Fix_Time("010101", "123456"), Serial_From_Parts(2001, 1, 1, 12, 34, 56));
  // The fraction after the sixth character is ignored.
  EXPECT_EQ(*Nmea_Fix_Time("010101", "123456.00"), Serial_From_Parts(2001, 1, 1, 12, 34, 56));
  EXPECT_EQ(*Nmea_Fix_Time("081002", "142216.5"), Serial_From_Parts(2002, 10, 8, 14, 22, 16));
  // This date exists only in a leap year, so it also proves that 28 means 2028. Year 30 below
  // means 1930, so the century changes between the two.
  EXPECT_EQ(*Nmea_Fix_Time("290228", "000000"), Serial_From_Parts(2028, 2, 29, 0, 0, 0));
  EXPECT_EQ(*Nmea_Fix_Time("050180", "235959"), Serial_From_Parts(1980, 1, 5, 23, 59, 59));
  EXPECT_EQ(*Nmea_Fix_Time("311230", "000000"), Serial_From_Parts(1930, 12, 31, 0, 0, 0));
}

TEST(Nmea_Fix_Time, PiecesThatFormNoDateOrTimeFail) {
  struct Case {
    const char* date;
    const char* time;
  };
  // Six characters are not enough: each pair must be digits and in range. Day 0, month 13, hour 24
  // and second 60 fail, as does 29 February 2029; "-12345" has the right length but a sign in its
  // hour.
  for (Case c : {Case{"", "123456"}, Case{"010101", ""}, Case{"0101", "123456"},
                 Case{"010101", "1234"}, Case{"320101", "123456"}, Case{"011301", "123456"},
                 Case{"000101", "123456"}, Case{"290229", "123456"}, Case{"010101", "243456"},
                 Case{"010101", "126056"}, Case{"010101", "123460"}, Case{"01a101", "123456"},
                 Case{"010101", "12 456"}, Case{"010101", "-12345"}})
    EXPECT_FALSE(Nmea_Fix_Time(c.date, c.time)) << c.date << " " << c.time;
}

}  // namespace
}  // namespace morvek::detail
