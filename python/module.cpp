// The extension module morvek._morvek, imported by the package morvek (__init__.py),
// which defines the Python classes of errors, arrays and markers first.

#include "binding.hpp"

#ifndef MORVEK_VERSION
#define MORVEK_VERSION "0.0.0"
#endif

PYBIND11_MODULE(_morvek, m) {
  m.doc() = "Morvek's by-name host interface for Python (import the package morvek).";
  m.attr("__version__") = MORVEK_VERSION;
  morvek::python::Bind_Errors(m);
  morvek::python::Bind_Object_Types(m);
  morvek::python::Bind_Objects(m);
  morvek::python::Bind_GPS(m);
  morvek::python::Bind_Loop(m);
  morvek::python::Bind_Host_Settings(m);
  morvek::python::Bind_Databases(m);
  morvek::python::Bind_Bulk_Data(m);
  morvek::python::Bind_Geodesy(m);
}
