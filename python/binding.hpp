#pragma once
// Shared pieces of the Python binding: value conversion in both directions, error
// translation, and the Bind_* functions that each add one group of names to the module.
//
// The binding speaks only the library's public interface: objects are reached by member
// name through Object::Invoke, exactly as any other host reaches them.

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::python {

namespace py = pybind11;

// The classes and markers defined in the package's __init__.py. Set once at import; held
// for the life of the process (never released, so nothing runs after finalisation).
struct Python_Types {
  py::object error;             // morvek.Error
  py::object member_not_found;  // morvek.MemberNotFoundError (error 438)
  py::object array;             // morvek.Array
  py::object null;              // morvek.Null
  py::object missing;           // morvek.Missing
};
Python_Types& Types();

// Python value -> Variant: None is Empty, bool Boolean, int Integer/Long by range (Double
// beyond 32 bits), float Double, str String, datetime/date Date, morvek.Null Null,
// morvek.Missing the missing marker, a list of lists an Array, a library object itself,
// any other Python object an object whose members are its attributes.
Variant To_Variant(py::handle value);
// Variant -> Python value (the reverse; Single and Double both become float, Nothing
// None, a wrapped Python object the original object).
py::object To_Python(const Variant& value);
// Python arguments -> by-reference argument vector.
Args To_Args(const py::args& args);

// Date serials (days since 1899-12-30, the fraction the time of day) and datetime.
double Serial_From_Datetime(py::handle value);  // datetime.datetime or datetime.date
py::object Datetime_From_Serial(double serial);
bool Is_Date(py::handle value);

// Python -> library: called where the library called into Python code and that code
// raised. morvek.Error becomes morvek::Error with its number, source and description,
// AttributeError becomes error 438, anything else keeps travelling as the Python
// exception itself (pybind11's error_already_set) and is raised again at the boundary.
[[noreturn]] void Rethrow_For_Library(py::error_already_set& e);

// ASCII lower case, for member names.
std::string Fold_Name(std::string_view name);

void Bind_Errors(py::module_& m);
void Bind_Objects(py::module_& m);
void Bind_Loop(py::module_& m);
void Bind_GPS(py::module_& m);
void Bind_Host_Settings(py::module_& m);
void Bind_Databases(py::module_& m);
void Bind_Geodesy(py::module_& m);

}  // namespace morvek::python
