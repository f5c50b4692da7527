#pragma once
// A Python object seen by the library as an object with members by name: its attributes.
// This is how any Python object with Latitude and Longitude serves as the "other
// position" of Distance_To, as a Copy_To destination, or as a member of a collection.

#include "binding.hpp"

namespace morvek::python {

// An owned reference to a Python object that C++ may drop on any thread and without the
// GIL (the library releases its holders wherever their last user lets go): the
// destructor takes the GIL itself, and leaves the object alone once the interpreter is
// shutting down.
class Owned_Reference {
 public:
  explicit Owned_Reference(py::object object) : object_(object.release().ptr()) {}
  ~Owned_Reference();
  Owned_Reference(const Owned_Reference&) = delete;
  Owned_Reference& operator=(const Owned_Reference&) = delete;

  // A new reference to the object; call with the GIL held.
  py::object Get() const { return py::reinterpret_borrow<py::object>(object_); }
  // The object without a new reference (for the garbage collector's traversal).
  PyObject* Borrowed() const noexcept { return object_; }

 private:
  PyObject* object_;
};

class Python_Object : public Object {
 public:
  explicit Python_Object(py::object target) : target_(std::move(target)) {}

  // The wrapped object (a new reference; call with the GIL held).
  py::object Target() const { return target_.Get(); }
  PyObject* Borrowed() const noexcept { return target_.Borrowed(); }

  // Get reads the attribute (calling it when it is a method, as late binding does),
  // Put and Put_Ref assign it, Method calls it. Names are matched exactly first, then
  // without regard to letter case. A missing attribute raises error 438.
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  // The attribute name to use for `member`: the exact name if present, else the first
  // attribute whose name matches without regard to case, else "" (none).
  std::string Resolve(std::string_view member) const;

  Owned_Reference target_;
};

}  // namespace morvek::python
