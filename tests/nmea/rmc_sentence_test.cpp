// The RMC parser: the frame of a sentence (identifier, talker, checksum suffix, the
// bounded split), its fields as values, and the work a hostile line costs.

#include "nmea/rmc_sentence.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "nmea/nmea_fields.hpp"
#include "support/count_allocations.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::detail {
namespace {

using morvek::test::With_Checksum;
using morvek::test::With_Wrong_Checksum;

TEST(Nmea_Frame, TheBoundedSplitAgreesWithTheFullOne) {
  // Lines of commas, empty fields and other characters, long and short.
  std::mt19937 random(7);
  const std::string alphabet = ",,,,a1.$*\r";
  for (int round = 0; round < 3000; ++round) {
    std::string line(random() % 140, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    std::vector<std::string_view> all = Split_Nmea_Fields(line);
    Nmea_Fields first = Split_First_Fields(line);
    ASSERT_EQ(first.count, all.size()) << line;
    for (std::size_t i = 0; i < Nmea_Fields::Capacity + 2; ++i)
      ASSERT_EQ(first[i], i < all.size() && i < Nmea_Fields::Capacity ? all[i] : "") << line;
  }
}

TEST(Nmea_Frame, ChecksumSuffixAndItsValue) {
  const std::string good = With_Checksum("GPRMC,123456,A,1,N,2,E,3,4,010101,,");
  struct Case {
    std::string sentence;
    bool present, matches;
  };
  for (const Case& c : {
           Case{good, true, true},
           Case{With_Checksum("GNRMC,1,A", /*lower_case=*/true), true, true},
           Case{With_Wrong_Checksum("GPRMC,123456,A,1,N,2,E,3,4,010101,,"), true, false},
           Case{"$GPRMC,123456,A*7", false, false},
           Case{"$GPRMC,123456,A*G1", false, false},
           Case{"$GPRMC,123456,A", false, false},
           Case{"$GPR*7B,MC", false, false},  // a suffix is at the end or nowhere
           Case{"*00", true, true},           // nothing between "$" and "*": zero
           Case{"", false, false},
           Case{std::string("!AIVDM,1,1,,A,1*") + "00", true, false},
       }) {
    EXPECT_EQ(Has_Checksum_Suffix(c.sentence), c.present) << c.sentence;
    EXPECT_EQ(Checksum_Matches(c.sentence), c.matches) << c.sentence;
    EXPECT_EQ(Without_Checksum_Suffix(c.sentence),
              c.present ? c.sentence.substr(0, c.sentence.size() - 3) : c.sentence);
  }
  // Long sentences take the eight-at-a-time path with every length of tail.
  for (std::size_t n = 0; n < 40; ++n) {
    std::string body = "GPTXT," + std::string(n, 'x') + std::string(n % 7, ',');
    EXPECT_TRUE(Checksum_Matches(With_Checksum(body))) << n;
  }
}

TEST(Nmea_Frame, RmcTalkerNeedsADollarTwoCapitalsAndRmc) {
  struct Case {
    const char* identifier;
    const char* talker;
  };
  for (Case c : {Case{"$GPRMC", "GP"}, Case{"$GNRMC", "GN"}, Case{"$BDRMC", "BD"},
                 Case{"$GQRMC", "GQ"}, Case{"$gprmc", ""}, Case{"$GpRMC", ""}, Case{"$G1RMC", ""},
                 Case{"$GPRMCX", ""}, Case{"GPRMC", ""}, Case{"$GPGGA", ""}, Case{"$RMC", ""},
                 Case{"$GPRMC*4B", ""}, Case{"", ""}})
    EXPECT_EQ(Rmc_Talker(c.identifier), c.talker) << c.identifier;
}

TEST(Rmc_Parse, ReadsEveryFieldOfAnNmea41Sentence) {
  const std::string s =
      With_Checksum("GNRMC,081836.50,A,3751.6541,S,14507.3652,E,000.05,360.00,130998,011.3,E,D,V");
  Rmc_Sentence r = Parse_Rmc(s, Checksum_Suffix::Separate);
  EXPECT_EQ(r.identifier, "$GNRMC");
  EXPECT_EQ(r.talker, "GN");
  EXPECT_EQ(r.fields.count, 14u);
  EXPECT_TRUE(r.checksum_present);
  EXPECT_EQ(r.checksum_matches, true);
  ASSERT_TRUE(r.time && r.date);
  EXPECT_EQ((std::vector<int>{r.time->hour, r.time->minute, r.time->second}),
            (std::vector<int>{8, 18, 36}));
  EXPECT_EQ((std::vector<int>{r.date->year, r.date->month, r.date->day}),
            (std::vector<int>{1998, 9, 13}));
  EXPECT_EQ(r.status, 'A');
  EXPECT_EQ(r.latitude, 0x1.2ee32p+5f);  // 37.8609009 (37 + 51.6541 / 60 = 37.8609017)
  EXPECT_EQ(r.latitude_hemisphere, 'S');
  EXPECT_EQ(r.Signed_Latitude(), -0x1.2ee32p+5f);
  EXPECT_EQ(r.Signed_Longitude(), 0x1.223edap+7f);  // 145.122757 (145 + 7.3652 / 60 = 145.122753)
  EXPECT_EQ(r.speed_knots, 0.05f);
  EXPECT_EQ(r.course, 360.0f);
  EXPECT_EQ(r.magnetic_variation, 11.3f);
  EXPECT_EQ(r.variation_hemisphere, 'E');
  EXPECT_EQ(r.mode, 'D');
  EXPECT_EQ(r.navigational_status, 'V');
}

TEST(Rmc_Parse, TheSuffixStaysOnTheLastFieldUnlessReadApart) {
  // NMEA 2.3: the mode field is the last one and carries the suffix.
  const std::string s = With_Checksum("GPRMC,123456,A,3544.032,N,07844.867,W,1,2,010101,,,N");
  Rmc_Sentence attached = Parse_Rmc(s);
  EXPECT_TRUE(attached.checksum_present);
  EXPECT_FALSE(attached.checksum_matches) << "not verified";
  EXPECT_FALSE(attached.mode) << "the field reads \"N*hh\"";
  Rmc_Sentence separate = Parse_Rmc(s, Checksum_Suffix::Separate);
  EXPECT_EQ(separate.mode, 'N');
  EXPECT_EQ(separate.checksum_matches, true);
  EXPECT_EQ(separate.fields.count, attached.fields.count);
  // A date that ends the sentence reads only without the suffix.
  const std::string short_one = With_Checksum("GPRMC,123456,A,1,N,2,E,3,4,010101");
  EXPECT_FALSE(Parse_Rmc(short_one).date);
  EXPECT_TRUE(Parse_Rmc(short_one, Checksum_Suffix::Separate).date);
  // A wrong checksum is reported, the fields are read all the same.
  Rmc_Sentence bad =
      Parse_Rmc(With_Wrong_Checksum("GPRMC,123456,A,3544.032,N,07844.867,W,1,2,010101,,,N"),
                Checksum_Suffix::Separate);
  EXPECT_EQ(bad.checksum_matches, false);
  EXPECT_EQ(bad.mode, 'N');
}

TEST(Rmc_Parse, AbsentEmptyAndUnreadableFieldsStayEmpty) {
  Rmc_Sentence no_fix = Parse_Rmc("$GPRMC,,V,,,,,,,,,,N*53", Checksum_Suffix::Separate);
  EXPECT_EQ(no_fix.fields.count, 13u);
  EXPECT_EQ(no_fix.status, 'V');
  EXPECT_EQ(no_fix.mode, 'N');
  EXPECT_FALSE(no_fix.time || no_fix.date || no_fix.latitude || no_fix.speed_knots ||
               no_fix.course || no_fix.latitude_hemisphere || no_fix.navigational_status);
  EXPECT_TRUE(no_fix.Empty(7) && no_fix.Empty(8));
  Rmc_Sentence cut = Parse_Rmc("$GPRMC,123456");
  EXPECT_EQ(cut.fields.count, 2u);
  EXPECT_FALSE(cut.status);
  EXPECT_FALSE(cut.Empty(7)) << "absent, not empty";
  Rmc_Sentence odd = Parse_Rmc("$GPRMC,12:34:56,AV,x,SS,1e3,W,-,+,320101,9.9.9,e");
  EXPECT_FALSE(odd.time || odd.status || odd.latitude || odd.latitude_hemisphere || odd.longitude ||
               odd.speed_knots || odd.course || odd.date || odd.magnetic_variation ||
               odd.variation_hemisphere != 'e');
}

// The reading of a number as from_chars gives it, the receiver's rule around it.
std::optional<float> Reference_Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string::npos)
    return std::nullopt;
  std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (text.find_first_of("+-", at) != std::string::npos) return std::nullopt;
  if (text.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  double value;
  auto [end, ec] =
      std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (text[0] == '-') value = -value;
  if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

TEST(Nmea_Number, EveryLengthOfDigitsReadsAsFromCharsReadsIt) {
  // The short path (up to 2^53 and 22 decimals) and the long one meet at their border.
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (round % 5 == 0) text += "+-"[random() % 2];
    std::size_t digits = random() % 26;
    std::size_t point = random() % (digits + 2);
    for (std::size_t i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + (i < 3 && round % 3 == 0 ? 0 : random() % 10));
    }
    if (point == digits && round % 2) text += '.';
    std::optional<float> got = Nmea_Number(text), expected = Reference_Number(text);
    ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << text << '"';
    if (got) {
      ASSERT_EQ(*got, *expected) << text;
    }
  }
  // 2^53 + 1 is the first integer a double does not hold: it must round as from_chars does.
  EXPECT_EQ(Nmea_Number("9007199254740993"), Reference_Number("9007199254740993"));
  EXPECT_EQ(Nmea_Number("0.9007199254740993"), Reference_Number("0.9007199254740993"));
}

TEST(Rmc_Parse, AHundredMegabyteLineIsReadWithoutAllocatingInOnePass) {
  // A million commas, and a hundred megabytes in all: the split keeps its fourteen fields
  // and counts the rest; nothing is allocated.
  std::string line = "$GPRMC,123456,A,3544.032,N,07844.867,W,1,2,010101";
  line.reserve(100'000'000);
  line.append(1'000'000, ',');
  line.append(100'000'000 - line.size(), '9');
  const std::size_t before = morvek::test::Allocations();
  Rmc_Sentence r = Parse_Rmc(line, Checksum_Suffix::Separate);
  EXPECT_EQ(morvek::test::Allocations(), before);
  EXPECT_EQ(r.fields.count, 1'000'010u);
  EXPECT_EQ(r.speed_knots, 1.0f);
  EXPECT_TRUE(r.date && r.Empty(10) && r.Empty(13));
  EXPECT_FALSE(r.checksum_present);
}

}  // namespace
}  // namespace morvek::detail
