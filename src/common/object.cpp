/*
 * Passes each by-name access on an object reference to the held object's Invoke, with the invoke
 * kind telling reads, value assignments, object assignments and method calls apart. An assignment
 * travels as a one-element argument list holding the new value. Target runs first, so an unset
 * reference raises Object_Not_Set before Invoke sees the name.
 */
#include "morvek/object.hpp"

#include "morvek/error.hpp"
#include "morvek/variant.hpp"

namespace morvek {
namespace {

Object& Target(const Object_Ref& ref) {
  Object* object = ref.Get_Object();
  if (object == nullptr) Raise(error_number::Object_Not_Set);
  return *object;
}

}  // namespace

Variant Object_Ref::Get(std::string_view name) const {
  Args args;
  return Target(*this).Invoke(name, Invoke_Kind::Get, args);
}

Variant Object_Ref::Get(std::string_view name, Args args) const {
  return Target(*this).Invoke(name, Invoke_Kind::Get, args);
}

void Object_Ref::Put(std::string_view name, Variant value) const {
  Args args{std::move(value)};
  Target(*this).Invoke(name, Invoke_Kind::Put, args);
}

void Object_Ref::Put_Ref(std::string_view name, Object_Ref value) const {
  Args args{Variant(std::move(value))};
  Target(*this).Invoke(name, Invoke_Kind::Put_Ref, args);
}

Variant Object_Ref::Call(std::string_view name, Args& args) const {
  return Target(*this).Invoke(name, Invoke_Kind::Method, args);
}

// Invoke works on a copy because an initializer list's elements are const.
Variant Object_Ref::Call(std::string_view name, std::initializer_list<Variant> args) const {
  Args copy(args);
  return Target(*this).Invoke(name, Invoke_Kind::Method, copy);
}

}  // namespace morvek
