#pragma once
// Conversion of by-name arguments that are declared as a library class: the variant must
// hold an object of that class or Nothing (a null pointer); anything else, a host object
// with the same members included, is refused with Type mismatch (13).

#include <memory>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

template <class T>
std::shared_ptr<T> Typed_Object_Argument(const Variant& value) {
  if (!value.Is_Object()) Raise(error_number::Type_Mismatch);
  Object_Ref ref = value.To_Object();
  if (ref.Is_Nothing()) return nullptr;
  std::shared_ptr<T> typed = ref.template As<T>();
  if (!typed) Raise(error_number::Type_Mismatch);
  return typed;
}

}  // namespace morvek::detail
