// The complete-fix decoder's one-pass split: fields and checksum as a plain loop gives
// them, for both forms of the pass (sixteen and eight characters at a time), at every
// length around their steps and past the fields they keep.

#include "nmea/nmea_values.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvek::detail::nmea_values {
namespace {

// The fields and exclusive-or, one character at a time.
struct Plain_Split {
  std::vector<std::string> fields;
  std::uint8_t sum = 0;
};
Plain_Split Plain(const std::string& text) {
  Plain_Split out;
  out.fields.emplace_back();
  for (char c : text) {
    out.sum ^= static_cast<std::uint8_t>(c);
    if (c == ',') {
      out.fields.emplace_back();
    } else {
      out.fields.back() += c;
    }
  }
  return out;
}

void Expect_Split_As_Plain(const std::string& text) {
  const Plain_Split plain = Plain(text);
  using Split = std::uint8_t (*)(std::string_view, Split_Sentence&) noexcept;
  for (Split split : {Split{Split_And_Xor}, Split{Split_And_Xor_Portable}}) {
    Split_Sentence f;
    EXPECT_EQ(split(text, f), plain.sum);
    ASSERT_EQ(f.count, plain.fields.size());
    for (std::size_t i = 0; i < f.count + 2; ++i) {
      const bool kept = i < f.count && i < Split_Sentence::Capacity;
      EXPECT_EQ(f[i], kept ? plain.fields[i] : "") << i;
    }
  }
}

TEST(Nmea_Values, TheOnePassSplitGivesEveryFieldAndTheChecksum) {
  // Each length up to three steps of 64, with commas packed, spread and absent; the
  // views must point into the text itself (nothing read past its end: the sanitizers
  // see to that, since each text is its own allocation).
  for (std::size_t length = 0; length <= 200; ++length) {
    for (std::size_t every : {1, 2, 3, 5, 16, 1000}) {
      std::string text(length, 'x');
      for (std::size_t i = 0; i < length; ++i) {
        if (i % every == every - 1) text[i] = ',';
        if (i % 7 == 3 && text[i] != ',') text[i] = static_cast<char>('A' + i % 26);
      }
      SCOPED_TRACE(text);
      Expect_Split_As_Plain(text);
    }
  }
  for (const char* sentence :
       {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00",
        "$GPRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A",
        "$GPGSA,A,3,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,1.0,1.0,1.0", "$\x80\xff,\x01,,\t"})
    Expect_Split_As_Plain(sentence);
}

}  // namespace
}  // namespace morvek::detail::nmea_values
