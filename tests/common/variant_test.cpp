/*
 * Converts variants between numbers, text and Booleans, subtracts, adds and compares them, and
 * stores them in two-dimensional arrays with free bounds. Calls that must fail run inside a
 * lambda, and Error_Number_Of gives the number raised: 6 for a value or size too large, 9 for bad
 * indexes or bounds, 13 for a kind or text that does not fit, 94 for Null. Conversions refuse
 * Null, while subtraction and Equal pass it on as their result.
 */
#include "morvek/variant.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "morvek/error.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;

TEST(VariantConversion, IntegersRoundHalvesToEven) {
  struct Case {
    double in;
    std::int32_t out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {3.5, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(Variant(c.in).To_Long(), c.out) << c.in;
    EXPECT_EQ(Variant(c.in).To_Integer(), c.out) << c.in;
  }
}

TEST(VariantConversion, OutOfRangeOverflows) {
  // The range is checked after rounding: 32767.5 goes to the even 32768, one too many for 16 bits,
  // while 32767.4 goes to 32767 and fits.
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(32767.5).To_Integer(); }), 6);
  EXPECT_EQ(Variant(32767.4).To_Integer(), 32767);
  EXPECT_EQ(Variant(-32768.5).To_Integer(), -32768);  // rounds to the even -32768
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(-32769.0).To_Integer(); }), 6);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(2147483647.5).To_Long(); }), 6);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(1e39).To_Single(); }), 6);
  EXPECT_EQ(Variant(static_cast<double>(FLT_MAX)).To_Single(), FLT_MAX);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(std::int32_t{40000}).To_Integer(); }), 6);
}

TEST(VariantConversion, NullAndWrongKinds) {
  EXPECT_EQ(Error_Number_Of([] { (void)Variant::Null().To_Long(); }), 94);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant::Null().To_String(); }), 94);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant("abc").To_Double(); }), 13);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant("").To_Long(); }), 13);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(1.0).To_Object(); }), 13);
  EXPECT_EQ(Error_Number_Of([] { (void)Variant(Object_Ref()).To_Double(); }), 13);
}

// True is -1 as a number, not 1 as in C++. The last check matters because a char pointer converts
// to bool by a built-in conversion, which C++ prefers to a user-defined one to a string class.
TEST(VariantConversion, BooleansAndEmpty) {
  EXPECT_EQ(Variant(true).To_Long(), -1);
  EXPECT_EQ(Variant(false).To_Integer(), 0);
  EXPECT_EQ(Variant(true).To_String(), "True");
  EXPECT_TRUE(Variant("true").To_Boolean());
  EXPECT_TRUE(Variant("-1").To_Boolean());
  EXPECT_FALSE(Variant("0").To_Boolean());
  EXPECT_EQ(Error_Number_Of([] { (void)Variant("yes").To_Boolean(); }), 13);
  EXPECT_EQ(Variant().To_Long(), 0);
  EXPECT_EQ(Variant().To_String(), "");
  // A string literal is text, never a Boolean.
  EXPECT_EQ(Variant("x").Type(), Variant_Type::String);
}

TEST(VariantConversion, TextForms) {
  EXPECT_EQ(Variant(std::int32_t{-1}).To_String(), "-1");
  // The text comes from the Single's own digits; widened to a double and shown with 15 digits,
  // this value would read 12.3000001907349.
  EXPECT_EQ(Variant(12.3f).To_String(), "12.3");
  EXPECT_EQ(Variant::Date(36892.0).To_String(), "1/1/2001");
  EXPECT_EQ(Variant("5").To_Long(), 5);
  EXPECT_EQ(Variant(" 2.5 ").To_Double(), 2.5);
}

TEST(VariantMissing, MarksAnOmittedArgument) {
  EXPECT_TRUE(Variant::Missing().Is_Missing());
  EXPECT_FALSE(Variant().Is_Missing());
  EXPECT_EQ(Variant::Missing().Type(), Variant_Type::Error);
}

// A Single holds every 16-bit integer exactly but not every 32-bit one, which fits the step to
// Double beside a Long. Integer results widen where they must: 32767 - (-1) = 32768 becomes a Long
// instead of raising 6. A Date less a number is a Date, but a Date less a Date is a plain count of
// days.
TEST(VariantArithmetic, ResultKinds) {
  struct Case {
    Variant a, b;
    Variant_Type kind;
  } cases[] = {
      {Variant(1.5f), Variant(0.25f), Variant_Type::Single},
      {Variant(1.5f), Variant(std::int16_t{2}), Variant_Type::Single},
      {Variant(1.5f), Variant(std::int32_t{2}), Variant_Type::Double},
      {Variant(1.5f), Variant(2.0), Variant_Type::Double},
      {Variant(std::int16_t{2}), Variant(std::int16_t{3}), Variant_Type::Integer},
      {Variant(std::int16_t{32767}), Variant(std::int16_t{-1}), Variant_Type::Long},
      {Variant::Date(1.0), Variant(2.0), Variant_Type::Date},
      {Variant("1.5"), Variant(1.0f), Variant_Type::Double},
  };
  for (const auto& c : cases) EXPECT_EQ((c.a - c.b).Type(), c.kind);
  EXPECT_EQ((Variant::Date(5.0) - Variant::Date(2.0)).Type(), Variant_Type::Double);
  EXPECT_EQ((Variant(std::int16_t{32767}) + Variant(std::int16_t{1})).To_Long(), 32768);
  EXPECT_TRUE((Variant(1.0f) - Variant::Null()).Is_Null());
  EXPECT_EQ((Variant("ab") + Variant("cd")).To_String(), "abcd");
  // 32-bit arithmetic: the difference of two Singles is rounded to a Single.
  float a = 35.7338638f, b = 0.1f;
  EXPECT_EQ((Variant(a) - Variant(b)).To_Single(), a - b);
}

TEST(VariantEqual, ExactAndNullAware) {
  EXPECT_TRUE(Equal(Variant(1.0f), Variant(1.0)).To_Boolean());
  // Nothing is rounded to the narrower kind first: 0.1f widens to about 0.1000000015, which is not
  // the double 0.1.
  EXPECT_FALSE(Equal(Variant(0.1f), Variant(0.1)).To_Boolean());
  float x = 12.3f;
  EXPECT_FALSE(Equal(Variant(x), Variant(std::nextafter(x, 100.0f))).To_Boolean());
  EXPECT_TRUE(Equal(Variant::Null(), Variant(1.0)).Is_Null());
  EXPECT_TRUE(Equal(Variant("a"), Variant("a")).To_Boolean());
  EXPECT_EQ(Error_Number_Of([] { (void)Equal(Variant("a"), Variant(1.0)); }), 13);
}

TEST(VariantArray, BoundsAndEmptySecondDimension) {
  // The arguments are the lower and upper bound of each dimension in turn, both inclusive, so this
  // array has 2 by 3 cells and index 2 is already outside the first dimension.
  Variant_Array a(0, 1, 0, 2);
  a.At(1, 2) = Variant(std::int32_t{7});
  EXPECT_EQ(a.At(1, 2).To_Long(), 7);
  EXPECT_EQ(a.Upper_Bound(2), 2);
  EXPECT_EQ(Error_Number_Of([&] { (void)a.At(2, 0); }), 9);
  Variant_Array empty(0, 1, 0, -1);
  EXPECT_EQ(empty.Upper_Bound(2), -1);
  EXPECT_EQ(Error_Number_Of([&] { (void)empty.At(0, 0); }), 9);
  // Copies of an array variant are independent values.
  Variant v(a), w = v;
  w.As_Array().At(0, 0) = Variant(1.0);
  EXPECT_TRUE(v.As_Array().At(0, 0).Is_Empty());
}

// Bounds at the ends of the 32-bit range once overflowed (lower - 1 for INT32_MIN); more
// cells than a 32-bit count holds are refused instead of allocated.
TEST(VariantArray, BoundsAtTheEndsOfTheRange) {
  Variant_Array edge(INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX);
  edge.At(INT32_MIN + 1, INT32_MAX) = Variant(std::int32_t{3});
  EXPECT_EQ(edge.At(INT32_MIN + 1, INT32_MAX).To_Long(), 3);
  // The distance from INT32_MIN to INT32_MAX is 4294967295, too large for a signed 32-bit
  // subtraction, so the indexes must be refused without one.
  EXPECT_EQ(Error_Number_Of([&] { (void)edge.At(INT32_MAX, INT32_MIN); }), 9);
  Variant_Array empty(INT32_MIN, INT32_MIN, 0, -1);
  EXPECT_EQ(empty.Upper_Bound(2), -1);
  // An upper bound one below the lower makes an empty dimension, but 3 is two below 5 and is
  // refused. The next line asks for 2^31 rows of 2, which is 2^32 cells.
  EXPECT_EQ(Error_Number_Of([] { Variant_Array(0, 0, 5, 3); }), 9);
  EXPECT_EQ(Error_Number_Of([] { Variant_Array(0, INT32_MAX, 0, 1); }), 6);
  EXPECT_EQ(Error_Number_Of([] { Variant_Array(INT32_MIN, INT32_MAX, 0, 0); }), 6);
}

}  // namespace
}  // namespace morvek
