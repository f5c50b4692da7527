#pragma once
// Helpers for the late-bound arguments of readings ("A", "Destination", "other_reading",
// "theTree"): a Variant that must hold an object whose members are read by name.

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

// The object a Variant argument holds. Empty (an unset argument) and Nothing raise 91
// (object not set), any other kind of value (a number, text, Null, the missing marker)
// raises 13 (type mismatch).
Object_Ref Object_Argument(const Variant& argument);

// Raises the library's invalid-metric error: 0x80040201, source "GPS_Reading Object".
[[noreturn]] void Raise_Invalid_Metric();

}  // namespace morvek::detail
