// Comparison and the addition and subtraction of variants, with the result kinds of the
// platform's variant arithmetic.

#include <cmath>
#include <limits>

#include "common/text_forms.hpp"
#include "morvek/error.hpp"
#include "morvek/variant.hpp"

namespace morvek {
namespace {

// Rank of a numeric kind in the arithmetic: the result takes the wider operand's kind.
enum class Rank { Integer, Long, Single, Double, Date };

bool Is_Text(const Variant& v) { return v.Type() == Variant_Type::String; }

Rank Rank_Of(const Variant& v) {
  switch (v.Type()) {
    case Variant_Type::Empty:
    case Variant_Type::Boolean:
    case Variant_Type::Integer:
      return Rank::Integer;
    case Variant_Type::Long:
      return Rank::Long;
    case Variant_Type::Single:
      return Rank::Single;
    case Variant_Type::Date:
      return Rank::Date;
    case Variant_Type::Double:
    case Variant_Type::String:
      return Rank::Double;
    default:
      Raise(error_number::Type_Mismatch);
  }
}

// The result of a + b (sign 1) or a - b (sign -1) on numeric operands.
Variant Numeric(const Variant& a, const Variant& b, int sign) {
  Rank ra = Rank_Of(a), rb = Rank_Of(b);
  if (ra == Rank::Date || rb == Rank::Date) {
    double r = a.To_Double() + sign * b.To_Double();
    // A date minus a date is a number of days; otherwise the result stays a date.
    if (sign < 0 && ra == Rank::Date && rb == Rank::Date) return Variant(r);
    return Variant::Date(r);
  }
  // A Single with a Long widens to Double, as the platform does.
  Rank r = std::max(ra, rb);
  if (r == Rank::Single && (ra == Rank::Long || rb == Rank::Long)) r = Rank::Double;
  switch (r) {
    case Rank::Integer: {
      std::int32_t v = a.To_Integer() + sign * b.To_Integer();
      if (v >= -32768 && v <= 32767) return Variant(static_cast<std::int16_t>(v));
      return Variant(v);
    }
    case Rank::Long: {
      std::int64_t v = std::int64_t{a.To_Long()} + sign * std::int64_t{b.To_Long()};
      if (v >= std::numeric_limits<std::int32_t>::min() &&
          v <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(v));
      return Variant(static_cast<double>(v));
    }
    case Rank::Single: {
      float v = a.To_Single() + sign * b.To_Single();
      if (std::isinf(v)) return Variant(static_cast<double>(a.To_Single()) + sign * b.To_Single());
      return Variant(v);
    }
    default: {
      double v = a.To_Double() + sign * b.To_Double();
      if (std::isinf(v)) Raise(error_number::Overflow);
      return Variant(v);
    }
  }
}

bool Comparable_As_Number(const Variant& v) { return v.Is_Numeric() || v.Is_Empty() || Is_Text(v); }

}  // namespace

Variant operator+(const Variant& a, const Variant& b) {
  if (a.Is_Null() || b.Is_Null()) return Variant::Null();
  if (Is_Text(a) && (Is_Text(b) || b.Is_Empty())) return Variant(a.To_String() + b.To_String());
  if (Is_Text(b) && a.Is_Empty()) return Variant(b.To_String());
  return Numeric(a, b, 1);
}

Variant operator-(const Variant& a, const Variant& b) {
  if (a.Is_Null() || b.Is_Null()) return Variant::Null();
  return Numeric(a, b, -1);
}

Variant Equal(const Variant& a, const Variant& b) {
  if (a.Is_Null() || b.Is_Null()) return Variant::Null();
  if (!Comparable_As_Number(a) || !Comparable_As_Number(b)) Raise(error_number::Type_Mismatch);
  // Text against text (or against Empty, which is "") compares the characters.
  if ((Is_Text(a) || a.Is_Empty()) && (Is_Text(b) || b.Is_Empty()))
    return Variant(a.To_String() == b.To_String());
  if (a.Type() == Variant_Type::Long && b.Type() == Variant_Type::Long)
    return Variant(a.To_Long() == b.To_Long());
  if (a.Type() == Variant_Type::Single && b.Type() == Variant_Type::Single)
    return Variant(a.To_Single() == b.To_Single());
  // Numbers compare exactly as doubles; text against a number converts the text.
  return Variant(a.To_Double() == b.To_Double());
}

}  // namespace morvek
