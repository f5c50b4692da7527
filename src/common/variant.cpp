// Construction and the platform's conversions of morvek::Variant.

#include "morvek/variant.hpp"

#include <cfloat>
#include <cmath>
#include <string>

#include "common/stored_values.hpp"
#include "common/text_forms.hpp"
#include "morvek/error.hpp"

namespace morvek {
namespace {

// "Parameter not found", the code the platform puts in an optional argument left out.
constexpr std::int32_t kParamNotFound = static_cast<std::int32_t>(0x80020004u);

// Rounds halves to the even neighbour (the default rounding mode) and checks the range.
template <class Int>
Int Round_To(double value, double low, double high) {
  // A NaN compares false with both bounds, so without this test it would reach the integer cast,
  // which is undefined for it.
  if (std::isnan(value)) Raise(error_number::Overflow);
  double rounded = std::nearbyint(value);
  // The range is tested after rounding. For a 16-bit target 32767.4 becomes 32767 and fits, while
  // 32767.5 goes to the even neighbour 32768 and overflows.
  if (rounded < low || rounded > high) Raise(error_number::Overflow);
  return static_cast<Int>(rounded);
}

}  // namespace

// The elements move into shared storage; the writable As_Array splits it when another Variant
// holds it too.
Variant::Variant(Variant_Array v)
    : type_(Variant_Type::Array), arr_(std::make_shared<Variant_Array>(std::move(v))) {}

// The serial is stored as given, without a range check, and To_Date later returns it unchecked as
// well.
Variant Variant::Date(double serial) noexcept {
  Variant v;
  v.type_ = Variant_Type::Date;
  v.f64_ = serial;
  return v;
}

Variant Variant::Null() noexcept {
  Variant v;
  v.type_ = Variant_Type::Null;
  return v;
}

Variant Variant::Error_Value(std::int32_t code) noexcept {
  Variant v;
  v.type_ = Variant_Type::Error;
  v.err_ = code;
  return v;
}

Variant Variant::Missing() noexcept { return Error_Value(kParamNotFound); }

// Missing is an ordinary Error value, recognised by its code alone.
bool Variant::Is_Missing() const noexcept {
  return type_ == Variant_Type::Error && err_ == kParamNotFound;
}

// Judges the stored type, not convertibility: the text "12" and Empty both give false, although
// To_Double accepts them.
bool Variant::Is_Numeric() const noexcept {
  switch (type_) {
    case Variant_Type::Integer:
    case Variant_Type::Long:
    case Variant_Type::Single:
    case Variant_Type::Double:
    case Variant_Type::Date:
    case Variant_Type::Boolean:
      return true;
    default:
      return false;
  }
}

// The shared route for the numeric conversions below. Error, Object and Array values end in
// Type_Mismatch.
double Variant::To_Double() const {
  switch (type_) {
    case Variant_Type::Empty:
      return 0.0;
    case Variant_Type::Null:
      Raise(error_number::Invalid_Use_Of_Null);
    case Variant_Type::Integer:
      return i16_;
    case Variant_Type::Long:
      return i32_;
    case Variant_Type::Single:
      return f32_;
    case Variant_Type::Double:
    case Variant_Type::Date:
      return f64_;
    case Variant_Type::Boolean:
      // True counts as -1, not 1, and To_Long and To_Integer keep to the same value.
      return bool_ ? -1.0 : 0.0;
    case Variant_Type::String:
      return detail::Parse_Number(str_);
    default:
      Raise(error_number::Type_Mismatch);
  }
}

float Variant::To_Single() const {
  if (type_ == Variant_Type::Single) return f32_;
  double d = To_Double();
  // Values up to half a unit above FLT_MAX still round to it; anything beyond overflows.
  constexpr double kLimit = static_cast<double>(FLT_MAX) + 0x1p103;
  // The limit itself must overflow: it lies exactly halfway between FLT_MAX and 2^128, and the tie
  // would round to infinity.
  if (std::fabs(d) >= kLimit) Raise(error_number::Overflow);
  return static_cast<float>(d);
}

std::int32_t Variant::To_Long() const {
  switch (type_) {
    case Variant_Type::Integer:
      return i16_;
    case Variant_Type::Long:
      return i32_;
    case Variant_Type::Boolean:
      return bool_ ? -1 : 0;
    default:
      // A double holds every 32-bit integer exactly, so the bounds are exact too. A Double of 2.5
      // gives 2 and 3.5 gives 4.
      return Round_To<std::int32_t>(To_Double(), -2147483648.0, 2147483647.0);
  }
}

std::int16_t Variant::To_Integer() const {
  switch (type_) {
    case Variant_Type::Integer:
      return i16_;
    case Variant_Type::Boolean:
      return bool_ ? -1 : 0;
    default:
      // A Long takes this route as well, since it may not fit: 40000 raises Overflow.
      return Round_To<std::int16_t>(To_Double(), -32768.0, 32767.0);
  }
}

double Variant::To_Date() const {
  double serial;
  switch (type_) {
    case Variant_Type::Date:
      return f64_;
    case Variant_Type::String:
      // Number text is tried before date text, so "1.5" is read as a serial under a "." separator.
      // A number too large for a double fails this test and goes to Parse_Date.
      if (detail::Is_Number_Text(str_)) {
        serial = detail::Parse_Number(str_);
      } else {
        return detail::Parse_Date(str_);
      }
      break;
    default:
      serial = To_Double();
      break;
  }
  // Reached only by serials that came from numbers; stored dates and parsed date texts have
  // already returned.
  return detail::Date_Serial(serial);
}

// Single, Double and Date texts follow the calling thread's regional settings, so the same value
// can read differently on another thread.
std::string Variant::To_String() const {
  switch (type_) {
    case Variant_Type::Empty:
      return std::string();
    case Variant_Type::Null:
      Raise(error_number::Invalid_Use_Of_Null);
    case Variant_Type::Integer:
      return std::to_string(i16_);
    case Variant_Type::Long:
      return std::to_string(i32_);
    case Variant_Type::Single:
      return detail::Format_Single(f32_);
    case Variant_Type::Double:
      return detail::Format_Double(f64_);
    case Variant_Type::Date:
      return detail::Format_Date(f64_);
    case Variant_Type::Boolean:
      return detail::Format_Boolean(bool_);
    case Variant_Type::String:
      return str_;
    default:
      Raise(error_number::Type_Mismatch);
  }
}

// Tests for non-zero without rounding: 0.4 is true here although To_Long makes it 0. A Date is
// false only at serial 0.
bool Variant::To_Boolean() const {
  switch (type_) {
    case Variant_Type::Empty:
      return false;
    case Variant_Type::Null:
      Raise(error_number::Invalid_Use_Of_Null);
    case Variant_Type::Boolean:
      return bool_;
    case Variant_Type::Integer:
      return i16_ != 0;
    case Variant_Type::Long:
      return i32_ != 0;
    case Variant_Type::Single:
      return f32_ != 0.0f;
    case Variant_Type::Double:
    case Variant_Type::Date:
      return f64_ != 0.0;
    case Variant_Type::String:
      return detail::Parse_Boolean(str_);
    default:
      Raise(error_number::Type_Mismatch);
  }
}

// Null has its own error, while Empty counts as a type mismatch. A reference to Nothing is
// returned as it is, so callers must test for it.
Object_Ref Variant::To_Object() const {
  if (type_ == Variant_Type::Null) Raise(error_number::Invalid_Use_Of_Null);
  if (type_ != Variant_Type::Object) Raise(error_number::Type_Mismatch);
  return obj_;
}

// Reads the storage in place, even when it is shared, and never splits it.
const Variant_Array& Variant::As_Array() const {
  if (type_ != Variant_Type::Array || !arr_) Raise(error_number::Type_Mismatch);
  return *arr_;
}

// The split happens only during this call. A reference kept while the Variant is copied would
// write into the copy's elements too, so fetch it again before writing.
Variant_Array& Variant::As_Array() {
  if (type_ != Variant_Type::Array || !arr_) Raise(error_number::Type_Mismatch);
  // Arrays are values: a shared copy is split before it is written.
  if (arr_.use_count() > 1) arr_ = std::make_shared<Variant_Array>(*arr_);
  return *arr_;
}

std::int32_t Variant::Error_Code() const {
  if (type_ != Variant_Type::Error) Raise(error_number::Type_Mismatch);
  return err_;
}

}  // namespace morvek
