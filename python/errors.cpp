// Errors across the boundary: morvek::Error raised by the library becomes the Python
// exception morvek.Error (number, source, description), and Python exceptions raised by
// Python code that the library called go back into the library as its own errors.

#include <exception>

#include "binding.hpp"

namespace morvek::python {

Python_Types& Types() {
  // Never destroyed: the references must not be released after the interpreter ends.
  static Python_Types* types = new Python_Types;
  return *types;
}

namespace {

void Raise_In_Python(const Error& e) {
  Python_Types& types = Types();
  py::object type =
      e.Number() == error_number::Member_Not_Found ? types.member_not_found : types.error;
  py::object instance = type(e.Number(), e.Source(), e.Description());
  PyErr_SetObject(type.ptr(), instance.ptr());
}

}  // namespace

[[noreturn]] void Rethrow_For_Library(py::error_already_set& e) {
  Python_Types& types = Types();
  if (types.error && e.matches(types.error)) {
    py::object value = e.value();
    std::int32_t number = value.attr("number").cast<std::int32_t>();
    std::string source = py::str(value.attr("source"));
    std::string description = py::str(value.attr("description"));
    throw Error(number, std::move(source), std::move(description));
  }
  if (e.matches(PyExc_AttributeError)) Raise(error_number::Member_Not_Found);
  throw;
}

void Bind_Errors(py::module_& m) {
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Error& e) {
      Raise_In_Python(e);
    }
  });
  m.def(
      "_bind_python_types",
      [](py::object error, py::object member_not_found, py::object array, py::object null,
         py::object missing) {
        Types() = Python_Types{error, member_not_found, array, null, missing};
      },
      "Called once by the package's __init__ with the classes it defines.");
}

}  // namespace morvek::python
