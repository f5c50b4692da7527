#pragma once
// Conversions of by-name arguments that must hold objects, and of comparison results.
//
// Late-bound arguments ("A", "Destination", "other_reading", "other_point",
// "other_event", a recordset, a document) take any object whose members are then read
// by name; arguments declared as a library class take only that class (or Nothing).

#include <memory>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

// The object a late-bound argument holds. Empty (an unset argument) and Nothing raise 91
// (object not set); any other kind of value (a number, text, Null, the missing marker)
// raises 13 (type mismatch).
Object_Ref Object_Argument(const Variant& argument);

// An argument declared as library class T: an object of that class, or Nothing (a null
// pointer). Anything else, a host object with the same members included, raises 13.
template <class T>
std::shared_ptr<T> Typed_Object_Argument(const Variant& value) {
  if (!value.Is_Object()) Raise(error_number::Type_Mismatch);
  Object_Ref ref = value.To_Object();
  if (ref.Is_Nothing()) return nullptr;
  std::shared_ptr<T> typed = ref.template As<T>();
  if (!typed) Raise(error_number::Type_Mismatch);
  return typed;
}

// The result of a comparison as a condition: True is true, a Null result counts as False.
inline bool Is_True(const Variant& comparison) {
  return !comparison.Is_Null() && comparison.To_Boolean();
}

}  // namespace morvek::detail
