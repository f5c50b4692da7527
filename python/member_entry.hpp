#pragma once
// One described member of a Python class of library objects, as its descriptor uses it.

#include <string>

#include "binding.hpp"
#include "object_types.hpp"

namespace morvek::python {

struct Member_Entry {
  enum class Kind : std::uint8_t {
    Property,      // read with Get, assigned with Put / Put_Ref
    Value_Method,  // a method read as a value (a set's Count)
    Method,        // a method: reading it gives a callable
    Event          // raised to handlers; not reachable by name
  };

  Member_Info info;      // a copy of the description
  std::string qualname;  // "GPS_Reading.Distance_To", for messages
  Kind kind = Kind::Property;
  Value_Form form = Value_Form::Plain;
  // Argument positions the member writes (out arguments), in order.
  std::vector<std::size_t> outs;
  const Class_Info* owner_info = nullptr;
  PyTypeObject* owner = nullptr;  // the class the descriptor lives in
};

// How a member's value reaches Python beyond its variant's type (value_forms.cpp).
Value_Form Form_Of(std::string_view class_name, std::string_view member);

// Calls a method with Python's positional and keyword arguments (vectorcall layout);
// out arguments come back after the result, as a tuple when there are several values.
PyObject* Call_Method(Object& self, const Member_Entry& entry, PyObject* const* args,
                      std::size_t nargs, PyObject* kwnames);

// The Python description of a member: (name, kind, type, ((argument, type, optional, out,
// default), ...), description, can_let, can_set), for signatures and the type stubs.
py::tuple Description_Tuple(const Member_Entry& entry);

}  // namespace morvek::python
