// Field conversions of $GPRMC: numbers, coordinates in 32-bit steps, fix times.

#include "nmea/nmea_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace morvek::detail {
namespace {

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
  // The values of the 32-bit steps (the text as a float, / 100, the whole degrees, the
  // minutes' part * 100 / 60 rounded to float, the sum), bit for bit; beside each, the
  // exact degrees + minutes / 60 it approximates.
  const struct {
    const char* text;
    float degrees;
  } cases[] = {
      {"3544.032", 0x1.1ddef4p+5f},        // 35.7338638 (35.73386667)
      {"07844.867", 0x1.3afdbap+6f},       // 78.7477798 (78.74778333)
      {"4807.038", 0x1.80f03cp+5f},        // 48.1173019 (48.11730000)
      {"0000.0000", 0.0f},                 //
      {"8960.000000", 90.0f},              // 60 minutes carry into the degrees
      {"36000.0000", 360.0f},              //
      {"17959.9999", 0x1.680002p+7f},      // 180.000015 (179.99999833)
      {"0.0001", 0x1.bf6476p-20f},         // 1.66666666e-06
      {"5130.123456789", 0x1.9c0438p+5f},  // 51.5020599 (51.50205761)
      {"-3544.032", -0x1.1ddef4p+5f},      // the minus sign mirrors the value
  };
  for (const auto& c : cases) {
    auto got = Nmea_Coordinate(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.degrees) << c.text;  // bit for bit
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

// Day serials (days since 30 December 1899, the time as the day's fraction), bit for bit.
TEST(Nmea_Fix_Time, ReadsDdmmyyAndHhmmss) {
  const struct {
    const char *date, *time;
    double serial;
  } cases[] = {
      {"010101", "123456", 0x1.20390c6bb5aa5p+15},     // 2001-01-01 12:34:56, 36892.524259259262
      {"010101", "123456.00", 0x1.20390c6bb5aa5p+15},  // the fraction after hhmmss is ignored
      {"081002", "142216.5", 0x1.254332956d9b2p+15},   // 2002-10-08 14:22:16, 37537.598796296297
      {"290228", "000000", 46812.0},                   // 2028-02-29
      {"050180", "235959", 0x1.c8a7fffcf746fp+14},     // 1980-01-05 23:59:59, 29225.999988425927
      {"311230", "000000", 11323.0},                   // 1930-12-31: yy 30 is 1930
  };
  for (const auto& c : cases) EXPECT_EQ(*Nmea_Fix_Time(c.date, c.time), c.serial) << c.time;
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
