#pragma once
// Conversions of by-name arguments that must hold objects, and of comparison results.
//
// Late-bound arguments ("A", "Destination", "other_reading", "other_point",
// "other_event", a recordset, a document) take any object whose members are then read
// by name (morvek::Object_Argument); arguments declared as a library class take only that
// class or Nothing (morvek::Typed_Object_Argument). Both are public, in
// morvek/member_table.hpp, for hosts' own classes.

#include "morvek/member_table.hpp"

namespace morvek::detail {

using morvek::Object_Argument;
using morvek::Typed_Object_Argument;

// The result of a comparison as a condition: True is true, a Null result counts as False.
inline bool Is_True(const Variant& comparison) {
  return !comparison.Is_Null() && comparison.To_Boolean();
}

}  // namespace morvek::detail
