#pragma once
// The one error type the library raises to a host: a number, a source and a text,
// as the component platform reports errors.

#include <cstdint>
#include <exception>
#include <string>
#include "morvek/export.hpp"

namespace morvek {

// Standard error numbers of the platform.
namespace error_number {
inline constexpr std::int32_t Invalid_Procedure_Call = 5;  // "Invalid procedure call or argument"
inline constexpr std::int32_t Overflow = 6;                // "Overflow"
inline constexpr std::int32_t Subscript_Out_Of_Range = 9;  // "Subscript out of range"
inline constexpr std::int32_t Division_By_Zero = 11;       // "Division by zero"
inline constexpr std::int32_t Type_Mismatch = 13;          // "Type mismatch"
inline constexpr std::int32_t Object_Not_Set =
    91;  // "Object variable or With block variable not set"
inline constexpr std::int32_t Invalid_Use_Of_Null = 94;    // "Invalid use of Null"
inline constexpr std::int32_t Cannot_Create_Object = 429;  // "Can't create object"
inline constexpr std::int32_t Member_Not_Found =
    438;  // "Object doesn't support this property or method"
inline constexpr std::int32_t Wrong_Argument_Count =
    450;  // "Wrong number of arguments or invalid property assignment"
inline constexpr std::int32_t Duplicate_Key = 457;  // "This key is already associated with ..."
// The library's own: an unknown distance or time metric (0x80040201).
inline constexpr std::int32_t Invalid_Metric = static_cast<std::int32_t>(0x80040201u);
// Database engine failures (see README: SQLite's result code is carried in Engine_Code()).
inline constexpr std::int32_t Database = static_cast<std::int32_t>(0x80004005u);
// Serial port failures raised by the port's read members.
inline constexpr std::int32_t Port = 8002;
}  // namespace error_number

class MORVEK_EXPORT Error : public std::exception {
 public:
  Error(std::int32_t number, std::string source, std::string description);

  // A standard platform error with its fixed text and the source "Morvek".
  static Error Standard(std::int32_t number);

  std::int32_t Number() const noexcept { return number_; }
  const std::string& Source() const noexcept { return source_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  std::int32_t number_;
  std::string source_;
  std::string description_;
};

// The platform's text for a standard error number ("" for a number it does not know).
MORVEK_EXPORT std::string Standard_Error_Text(std::int32_t number);

// Throws Error::Standard(number).
[[noreturn]] MORVEK_EXPORT void Raise(std::int32_t number);

}  // namespace morvek
