// Number and Boolean texts: reference tables of the general and fixed forms, the exact
// float form's round trip, and the readers' errors.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "common/text_forms.hpp"
#include "text_test_support.hpp"

namespace morvek {
namespace {

using detail::Format_Double;
using detail::Format_Fixed;
using detail::Format_Single;
using detail::Format_Single_Exact;
using detail::Is_Number_Text;
using detail::Parse_Boolean;
using detail::Parse_Number;
using testing_support::Error_Number_Of;
using testing_support::German_Settings;
using testing_support::Settings_Guard;

float Float_From_Bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct Single_Case {
  float value;
  const char* text;
};

// Plain text for 0.0001 <= |x| < 1E+07 after rounding to 7 digits, exponent form outside.
TEST(Format_Single, GeneralFormTable) {
  const Single_Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {-1.5f, "-1.5"},
      {180.0f, "180"},
      {12.3f, "12.3"},
      {0.1f, "0.1"},
      {35.7338638f, "35.73386"},
      {-78.7478f, "-78.7478"},
      {1.0f / 3.0f, "0.3333333"},
      {123456.7f, "123456.7"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {10000000.0f, "1E+07"},
      {12345678.0f, "1.234568E+07"},
      {1E+20f, "1E+20"},
      {-2.5E+15f, "-2.5E+15"},
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {0.00001f, "1E-05"},
      {1.5E-07f, "1.5E-07"},
      {std::numeric_limits<float>::max(), "3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format_Single(c.value), c.text) << c.text;
}

TEST(Format_Single, UsesTheThreadDecimalSeparator) {
  Settings_Guard german(German_Settings());
  EXPECT_EQ(Format_Single(12.3f), "12,3");
  EXPECT_EQ(Format_Single(1.5E-07f), "1,5E-07");
  EXPECT_EQ(Format_Single(180.0f), "180");
  EXPECT_EQ(Format_Single_Exact(35.7338638f), "35,733864");
  EXPECT_EQ(Format_Double(0.25), "0,25");
  EXPECT_EQ(Format_Fixed(-78.74781, 4), "-78,7478");
  Regional_Settings wide = German_Settings();
  wide.decimal_separator = "<>";  // any text serves as the separator
  Settings_Guard wide_guard(wide);
  EXPECT_EQ(Format_Single(12.3f), "12<>3");
  EXPECT_EQ(Format_Single_Exact(1.5E-07f), "1<>5E-07");
  EXPECT_EQ(Format_Single_Exact(35.7338638f), "35<>733864");
}

TEST(Format_Single, NonFiniteValuesHaveStableTexts) {
  EXPECT_EQ(Format_Single(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(Format_Single(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(Format_Single(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(Format_Double(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(Format_Single_Exact(std::numeric_limits<float>::infinity()), "Infinity");
}

TEST(Format_Single_Exact, MoreDigitsOnlyWhereSevenDoNotReadBack) {
  const Single_Case cases[] = {
      {0.0f, "0"},           {-0.0f, "0"},
      {12.3f, "12.3"},       {180.0f, "180"},
      {0.1f, "0.1"},         {35.7338638f, "35.733864"},
      {1E+20f, "1E+20"},     {16777216.0f, "16777216"},
      {1.5E-07f, "1.5E-07"}, {3.14159274f, "3.1415927"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format_Single_Exact(c.value), c.text) << c.text;
  // Guards the double-rounding case: "7.038531E-26" reads back as this float through
  // strtof but as its neighbour through a double, so the exact form takes 8 digits.
  const float double_rounding = Float_From_Bits(0x15ae43fdu);
  EXPECT_EQ(Format_Single(double_rounding), "7.038531E-26");
  EXPECT_EQ(Format_Single_Exact(double_rounding), "7.0385307E-26");
  EXPECT_EQ(static_cast<float>(Parse_Number("7.0385307E-26")), double_rounding);
}

// Over random bit patterns: the text reads back to the same float, both directly and
// through the double reader the XML loaders use, and it equals the 7-digit form whenever
// that form already reads back. (An offline run over every finite float confirmed the
// round trip.)
TEST(Format_Single_Exact, RoundTripsRandomFloats) {
  std::mt19937 random(20240611u);
  int checked = 0;
  while (checked < 200000) {
    const float value = Float_From_Bits(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    ++checked;
    const std::string exact = Format_Single_Exact(value);
    float direct = 0;
    std::from_chars(exact.data(), exact.data() + exact.size(), direct);
    ASSERT_EQ(direct, value) << exact;
    ASSERT_EQ(static_cast<float>(Parse_Number(exact)), value) << exact;

    const std::string general = Format_Single(value);
    if (static_cast<float>(Parse_Number(general)) == value) {
      ASSERT_EQ(exact, general);
    }
  }
}

// The definition the exact form follows: the first of 7, 8 and 9 digits ("%.*G") whose
// text reads back as the float both directly and through a double.
std::string Exact_By_Definition(float value) {
  std::string text;
  for (int precision = 7; precision <= 9; ++precision) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                             std::chars_format::general, precision)
                   .ptr;
    text.assign(buffer, end);
    float direct = 0;
    double through_double = 0;
    std::from_chars(buffer, end, direct);
    std::from_chars(buffer, end, through_double);
    if (direct == value && static_cast<float>(through_double) == value) break;
  }
  for (char& c : text) c = c == 'e' ? 'E' : c;
  return text;
}

// The exact form takes a shortcut through the shortest digits; it must agree with the
// definition everywhere, above all where the shortcut's reasoning is thinnest: powers of
// two (a smaller gap below), powers of ten, the ends of the range and subnormals.
TEST(Format_Single_Exact, AgreesWithItsDefinition) {
  const float kInfinity = std::numeric_limits<float>::infinity();
  std::vector<float> values;
  for (int e = -149; e <= 127; ++e) {
    const float power = std::ldexp(1.0f, e);
    values.insert(values.end(),
                  {power, std::nextafter(power, 0.0f), std::nextafter(power, kInfinity)});
  }
  for (int e = -45; e <= 38; ++e) {
    const float power = std::pow(10.0f, static_cast<float>(e));
    values.insert(values.end(),
                  {power, std::nextafter(power, 0.0f), std::nextafter(power, kInfinity)});
  }
  values.insert(values.end(), {std::numeric_limits<float>::max(), 16777216.0f, 16777218.0f,
                               12345675.0f, 9.2233720e18f, Float_From_Bits(0x15ae43fdu)});
  std::mt19937 random(1234u);
  for (int i = 0; i < 100000; ++i)
    values.push_back(Float_From_Bits(static_cast<std::uint32_t>(random())));
  for (int i = 0; i < 50000; ++i)
    values.push_back(std::uniform_real_distribution<float>(-180.0f, 180.0f)(random));
  for (float v : values) {
    if (!std::isfinite(v) || v == 0) continue;
    for (float signed_value : {v, -v})
      ASSERT_EQ(Format_Single_Exact(signed_value), Exact_By_Definition(signed_value))
          << std::hexfloat << signed_value;
  }
}

TEST(Format_Double, FifteenDigitGeneralForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {36892.5, "36892.5"},
      {123456789012345.0, "123456789012345"},
      {1E+15, "1E+15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-2.5E-300, "-2.5E-300"},
      {static_cast<double>(35.7338638f), "35.7338638305664"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format_Double(c.value), c.text) << c.text;
}

TEST(Format_Fixed, RoundsToTheGivenDecimals) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {35.7338638f, 4, "35.7339"},
      {-78.74781, 4, "-78.7478"},
      {0.0, 4, "0.0000"},
      {-0.00001, 4, "0.0000"},  // no sign on a value that shows as zero
      {1E+20, 2, "100000000000000000000.00"},
      {2.5, 0, "3"},  // halves away from zero
      {-2.5, 0, "-3"},
      {0.03125, 4, "0.0313"},  // an exact binary half at the fifth decimal
      {0.03124, 4, "0.0312"},
      {1.005, 2, "1.00"},  // 1.005 is just below the half in binary
      {7.0, 0, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format_Fixed(c.value, c.decimals), c.text) << c.text;
  EXPECT_EQ(Format_Fixed(std::numeric_limits<double>::max(), 0).size(), 309u);
  EXPECT_EQ(Error_Number_Of([] { Format_Fixed(1.0, -1); }), 5);
  EXPECT_EQ(Error_Number_Of([] { Format_Fixed(1.0, 100); }), 5);
}

TEST(Format_Boolean, Words) {
  EXPECT_EQ(detail::Format_Boolean(true), "True");
  EXPECT_EQ(detail::Format_Boolean(false), "False");
}

TEST(Parse_Number, AcceptedTexts) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12.5", 12.5},
      {"  -1.5E+3 ", -1500.0},
      {"+.5", 0.5},
      {"5.", 5.0},
      {"007", 7.0},
      {"1e-400", 0.0},
      {"\t42\r\n", 42.0},
      {"-0", 0.0},
      {"1.5e-07", 1.5e-07},
      {"35.733864", 35.733864},
      {"1.7976931348623157E+308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse_Number(c.text), c.value) << c.text;
    EXPECT_TRUE(Is_Number_Text(c.text)) << c.text;
  }
}

TEST(Parse_Number, RejectedTexts) {
  const struct {
    const char* text;
    int error;
  } cases[] = {
      {"", 13},
      {"   ", 13},
      {"abc", 13},
      {"1.2.3", 13},
      {"1e", 13},
      {"1e+", 13},
      {"--1", 13},
      {"0x10", 13},
      {"inf", 13},
      {"nan", 13},
      {"1 2", 13},
      {"1,5", 13},
      {".", 13},
      {"+", 13},
      {"1e999", 6},
      {"-1e309", 6},
      {"1e99999999999999999999", 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Error_Number_Of([&] { Parse_Number(c.text); }), c.error) << '"' << c.text << '"';
    EXPECT_FALSE(Is_Number_Text(c.text)) << c.text;
  }
  // Digits of a value with a NUL inside are no number.
  EXPECT_EQ(Error_Number_Of([] {
              Parse_Number(
                  std::string_view("1\0"
                                   "2",
                                   3));
            }),
            13);
}

TEST(Parse_Number, ReadsTheThreadDecimalSeparator) {
  Settings_Guard german(German_Settings());
  EXPECT_EQ(Parse_Number("12,5"), 12.5);
  EXPECT_EQ(Parse_Number("-1,5E-07"), -1.5e-07);
  EXPECT_EQ(Error_Number_Of([] { Parse_Number("12.5"); }), 13);
}

TEST(Parse_Boolean, WordsAndNumbers) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"True", true}, {"false", false}, {" TRUE ", true}, {"0", false},
               {"-1", true},   {"0.5", true},    {"0.0", false},   {"1E+3", true}};
  for (const auto& c : cases) EXPECT_EQ(Parse_Boolean(c.text), c.value) << c.text;
  for (const char* bad : {"", "yes", "Tru", "True False", "#TRUE#"})
    EXPECT_EQ(Error_Number_Of([&] { Parse_Boolean(bad); }), 13) << bad;
  EXPECT_EQ(Error_Number_Of([] { Parse_Boolean("1e999"); }), 6);
}

TEST(Regional_Settings, EachThreadKeepsItsOwn) {
  Settings_Guard german(German_Settings());
  std::string other_thread_text;
  std::thread other([&] { other_thread_text = Format_Single(12.3f); });
  other.join();
  EXPECT_EQ(other_thread_text, "12.3");
  EXPECT_EQ(Format_Single(12.3f), "12,3");
  EXPECT_EQ(Regional_Settings::Current().short_date_pattern, "dd.MM.yyyy");
}

}  // namespace
}  // namespace morvek
