#pragma once
// morvek::Variant: the tagged value every by-name member takes and returns.
// Conversions follow the component platform: integers round halves to even, a value out
// of range raises Overflow (6), text that is not a number raises Type mismatch (13) and
// Null raises Invalid use of Null (94). Text conversions use the calling thread's
// regional settings (morvek/regional_settings.hpp).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "morvek/export.hpp"

#include "morvek/object.hpp"

namespace morvek {

enum class Variant_Type {
  Empty,
  Null,
  Integer,  // int16
  Long,     // int32
  Single,   // float
  Double,
  Date,     // double: days since 1899-12-30, the fraction is the time of day
  String,   // UTF-8
  Boolean,  // true is -1 and false 0 when seen as a number
  Object,   // an Object_Ref, possibly empty ("Nothing")
  Array,    // 2-D array of variants
  Error     // an error code; Variant::Missing() is the "parameter not found" code
};

class Variant_Array;

class MORVEK_EXPORT Variant {
 public:
  Variant() noexcept = default;  // Empty
  Variant(std::int16_t v) noexcept : type_(Variant_Type::Integer) { i16_ = v; }
  Variant(std::int32_t v) noexcept : type_(Variant_Type::Long) { i32_ = v; }
  Variant(float v) noexcept : type_(Variant_Type::Single) { f32_ = v; }
  Variant(double v) noexcept : type_(Variant_Type::Double) { f64_ = v; }
  Variant(bool v) noexcept : type_(Variant_Type::Boolean) { bool_ = v; }
  Variant(std::string v) : type_(Variant_Type::String), str_(std::move(v)) {}
  Variant(std::string_view v) : type_(Variant_Type::String), str_(v) {}
  Variant(const char* v) : type_(Variant_Type::String), str_(v) {}
  Variant(Object_Ref v) noexcept : type_(Variant_Type::Object), obj_(std::move(v)) {}
  Variant(Variant_Array v);
  // No other pointer converts: Variant(some_ptr) must not silently become a Boolean.
  template <class T>
  Variant(T*) = delete;

  static Variant Date(double serial) noexcept;
  static Variant Null() noexcept;
  static Variant Error_Value(std::int32_t code) noexcept;
  // The marker for an optional argument left out in the middle of an argument list.
  static Variant Missing() noexcept;

  Variant_Type Type() const noexcept { return type_; }
  bool Is_Empty() const noexcept { return type_ == Variant_Type::Empty; }
  bool Is_Null() const noexcept { return type_ == Variant_Type::Null; }
  bool Is_Missing() const noexcept;
  bool Is_Numeric() const noexcept;  // Integer, Long, Single, Double, Date or Boolean
  bool Is_Object() const noexcept { return type_ == Variant_Type::Object; }

  // Conversions by the platform rules; each throws morvek::Error on failure.
  std::int16_t To_Integer() const;
  std::int32_t To_Long() const;
  float To_Single() const;
  double To_Double() const;
  double To_Date() const;  // the serial
  std::string To_String() const;
  // The text a String variant holds, without a copy; empty for every other kind.
  std::string_view String_View() const noexcept {
    return type_ == Variant_Type::String ? std::string_view(str_) : std::string_view();
  }
  bool To_Boolean() const;
  Object_Ref To_Object() const;           // Type mismatch unless the variant holds an object
  const Variant_Array& As_Array() const;  // Type mismatch unless it holds an array
  Variant_Array& As_Array();
  std::int32_t Error_Code() const;  // the code of an Error variant, else Type mismatch

  // Exact comparison as the platform's "=" does for two values of numeric or text kind.
  // Returns Null when either side is Null; raises Type mismatch for incomparable kinds.
  friend MORVEK_EXPORT Variant Equal(const Variant& a, const Variant& b);

 private:
  Variant_Type type_ = Variant_Type::Empty;
  union {
    double f64_ = 0.0;  // Double and Date
    std::int16_t i16_;
    std::int32_t i32_;
    float f32_;
    bool bool_;
    std::int32_t err_;
  };
  std::string str_;
  Object_Ref obj_;
  std::shared_ptr<Variant_Array> arr_;
};

MORVEK_EXPORT Variant Equal(const Variant& a, const Variant& b);

// Variant arithmetic with the platform's result kinds: two Singles give a Single, a
// Single with a Long or a Double gives a Double, Integers stay Integer unless they
// overflow, a Date plus or minus a number gives a Date, text is taken as a Double.
MORVEK_EXPORT Variant operator+(const Variant& a, const Variant& b);
MORVEK_EXPORT Variant operator-(const Variant& a, const Variant& b);

// A two-dimensional array of variants with a lower and an upper bound per dimension.
// An upper bound one below the lower bound makes that dimension empty.
class MORVEK_EXPORT Variant_Array {
 public:
  Variant_Array(std::int32_t lower1, std::int32_t upper1, std::int32_t lower2, std::int32_t upper2);

  std::int32_t Lower_Bound(int dimension) const;  // dimension 1 or 2
  std::int32_t Upper_Bound(int dimension) const;
  // Subscript out of range (9) outside the bounds.
  Variant& At(std::int32_t i, std::int32_t j);
  const Variant& At(std::int32_t i, std::int32_t j) const;

 private:
  std::size_t Offset(std::int32_t i, std::int32_t j) const;
  std::int32_t lower_[2];
  std::int32_t upper_[2];
  std::vector<Variant> cells_;
};

}  // namespace morvek
