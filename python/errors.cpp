// Errors across the boundary: morvek::Error raised by the library becomes the morvek.Error
// subclass of its number (each also the built-in exception a Python caller catches:
// IndexError for 9, TypeError for 13, ...), with the member and the value in its message;
// Python exceptions raised by Python code that the library called go back into the
// library as its own errors.

#include <exception>

#include "binding.hpp"
#include "morvek/recordset.hpp"

namespace morvek::python {

Python_Types& Types() {
  // Never destroyed: the references must not be released after the interpreter ends.
  static Python_Types* types = new Python_Types;
  return *types;
}

namespace {

py::object Class_For(const Error& e, bool key_lookup) {
  Python_Types& types = Types();
  if (dynamic_cast<const Database_Error*>(&e) != nullptr) return types.database_error;
  if (key_lookup && e.Number() == error_number::Invalid_Procedure_Call) return types.key_not_found;
  py::object number = py::int_(e.Number());
  if (types.error_classes && PyDict_Contains(types.error_classes.ptr(), number.ptr()) == 1)
    return types.error_classes[number];
  return types.error;
}

}  // namespace

void Set_Python_Error(const Error& e, std::string_view context, bool key_lookup) {
  // An error raised while Python is setting up the package has no classes to go to.
  if (!Types().error) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return;
  }
  try {
    py::object type = Class_For(e, key_lookup);
    py::object instance =
        type(e.Number(), e.Source(), e.Description(), py::arg("context") = std::string(context));
    if (const auto* database = dynamic_cast<const Database_Error*>(&e)) {
      instance.attr("engine_code") = database->Engine_Code();
      instance.attr("sqlstate") = database->Engine_State().empty()
                                      ? py::object(py::none())
                                      : py::str(database->Engine_State());
    }
    PyErr_SetObject(type.ptr(), instance.ptr());
  } catch (py::error_already_set& failure) {
    failure.restore();
  }
}

[[noreturn]] void Raise_Python(std::int32_t number, std::string_view context,
                               std::string_view description) {
  Error e =
      description.empty()
          ? Error::Standard(number)
          : Error(number, "Morvek", Standard_Error_Text(number) + ": " + std::string(description));
  Set_Python_Error(e, context);
  throw Python_Error_Pending{};
}

void Name_Member_In_Pending_Error(std::string_view member) {
  if (!PyErr_Occurred() || !Types().error || !PyErr_ExceptionMatches(Types().error.ptr())) return;
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr) {
    py::handle instance(value);
    std::string context = py::str(instance.attr("context"));
    if (!context.starts_with(member))
      instance.attr("context") =
          context.empty() ? std::string(member) : std::string(member) + ": " + context;
  }
  PyErr_Restore(type, value, traceback);
}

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
      Set_Python_Error(e, "");
    } catch (const Python_Error_Pending&) {
    }
  });
  m.def(
      "_bind_python_types",
      [](py::dict names) {
        Python_Types& types = Types();
        types.error = names["Error"];
        types.error_classes = names["_ERROR_CLASSES"];
        types.key_not_found = names["KeyNotFoundError"];
        types.database_error = names["DatabaseError"];
        types.wrong_thread = names["WrongThreadError"];
        types.array = names["Array"];
        types.null = names["Null"];
        types.missing = names["Missing"];
        types.mixins = names["_MIXINS"];
        types.signature = names["_signature"];
      },
      "Called once by the package's __init__ with the classes it defines.");
}

}  // namespace morvek::python
