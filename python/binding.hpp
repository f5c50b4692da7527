#pragma once
// Shared pieces of the Python binding: value conversion in both directions, error
// translation, and the Bind_* functions that each add one group of names to the module.
//
// The binding speaks only the library's public interface: objects are reached by member
// name through Object::Invoke, exactly as any other host reaches them.

#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::python {

namespace py = pybind11;

// The classes and helpers defined in the package's Python files, handed over once at
// import (morvek._bind_python_types). Held for the life of the process (never released,
// so nothing runs after finalisation).
struct Python_Types {
  py::object error;           // morvek.Error
  py::object error_classes;   // dict: error number -> the morvek.Error subclass to raise
  py::object key_not_found;   // morvek.KeyNotFoundError (an unknown key of a set)
  py::object database_error;  // morvek.DatabaseError
  py::object wrong_thread;    // morvek.WrongThreadError
  py::object array;           // morvek.Array
  py::object null;            // morvek.Null
  py::object missing;         // morvek.Missing
  py::object mixins;          // dict: class name -> a Python class of extra methods
  py::object signature;       // morvek._signature(member description) -> inspect.Signature
};
Python_Types& Types();

// How a member's result reaches Python beyond the plain conversion of its variant.
enum class Value_Form : std::uint8_t {
  Plain,        // by the variant's type (To_Python)
  Boolean,      // a flag the library returns as a number: -1 True, 0 False
  Count_Table,  // a 2-row array of keys and counts -> dict {key: count}
};

// Python value -> Variant: None is Empty, bool Boolean, int Integer/Long by range (Double
// beyond 32 bits), float Double, str String (a lone surrogate is refused), datetime/date
// Date (an aware one in UTC, a naive one taken as UTC), morvek.Null Null, morvek.Missing
// the missing marker, a list of lists an Array (a list that holds itself, or lists nested
// deeper than Max_Nesting, are refused), a library object itself, any other Python object
// an object whose members are its attributes. Failures raise morvek.Error subclasses.
Variant To_Variant(py::handle value);
inline constexpr int Max_Nesting = 64;

// Variant -> Python value: a Single becomes the float of its shortest decimal text (5.3,
// not 5.300000190734863), a Double the float itself, a Date an aware UTC datetime, Empty
// and Nothing None, Null None unless keep_null (morvek.Null then), a wrapped Python object
// the original object, a library object its morvek object (the same one while it lives).
py::object To_Python(const Variant& value, bool keep_null = false);
py::object To_Python(const Variant& value, Value_Form form, bool keep_null);
// The same for values the library hands to Python code (the members of a Python object it
// sets or calls): Singles widened exactly and Null kept, so that what the library writes
// into a Python object compares equal when it reads it back.
py::object To_Python_Exact(const Variant& value);
// The double a Single stands for when read as decimal text.
double Shortest_Double(float value) noexcept;

// UTF-8 text of a Python str (or os.PathLike for paths); a lone surrogate raises
// morvek.InvalidArgumentError naming `what`.
std::string Text_Of(py::handle value, std::string_view what);
std::string Path_Of(py::handle value, std::string_view what);

// Date serials (days since 1899-12-30, the fraction the time of day) and datetime.
double Serial_From_Datetime(py::handle value);   // datetime.datetime or datetime.date
py::object Datetime_From_Serial(double serial);  // aware, in UTC
bool Is_Date(py::handle value);

// Library -> Python: sets the Python exception for a library error: the morvek.Error
// subclass of its number (morvek.DatabaseError for database failures, with sqlstate and
// engine_code; morvek.KeyNotFoundError for error 5 of a lookup by key when key_lookup),
// with `context` naming the member and the value ("GPS_Reading.Direction = 1e+300").
void Set_Python_Error(const Error& e, std::string_view context, bool key_lookup = false);
// The Python exception of error `number` with the standard text (raised by the binding
// itself: a conversion it refuses, a thread rule).
[[noreturn]] void Raise_Python(std::int32_t number, std::string_view context,
                               std::string_view description = {});
// Translates the exception being handled (in a catch block) into the Python error
// indicator; `context` is asked for only when a library error needs it. A morvek.Error
// the binding raised already (a value it refused) gets `member` into its context.
template <class Context>
void Translate_Current_Exception(const Context& context, bool key_lookup = false,
                                 std::string_view member = {});
// Puts `member` before the context of the pending morvek.Error, if that is one.
void Name_Member_In_Pending_Error(std::string_view member);

// Python -> library: called where the library called into Python code and that code
// raised. morvek.Error becomes morvek::Error with its number, source and description,
// AttributeError becomes error 438, anything else keeps travelling as the Python
// exception itself (pybind11's error_already_set) and is raised again at the boundary.
[[noreturn]] void Rethrow_For_Library(py::error_already_set& e);

// Batches whose Python object ended on another thread go back to their own thread, which
// rolls them back before its next library call (databases.cpp).
extern std::atomic<int> abandoned_batches;
void End_Abandoned_Batches() noexcept;
inline void Before_Library_Call() noexcept {
  if (abandoned_batches.load(std::memory_order_relaxed) != 0) End_Abandoned_Batches();
}

// A short repr of a value for an error message (at most about 80 characters).
std::string Short_Repr(py::handle value);

// ASCII lower case, for member names.
std::string Fold_Name(std::string_view name);

void Bind_Errors(py::module_& m);
void Bind_Object_Types(py::module_& m);
void Bind_Objects(py::module_& m);
void Bind_Loop(py::module_& m);
void Bind_GPS(py::module_& m);
void Bind_Host_Settings(py::module_& m);
void Bind_Databases(py::module_& m);
void Bind_Bulk_Data(py::module_& m);
void Bind_Geodesy(py::module_& m);

// --- Template definitions --------------------------------------------------------------

struct Python_Error_Pending {};  // thrown where the Python error indicator is already set

template <class Context>
void Translate_Current_Exception(const Context& context, bool key_lookup, std::string_view member) {
  try {
    throw;
  } catch (const Error& e) {
    Set_Python_Error(e, context(), key_lookup);
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const Python_Error_Pending&) {
    if (!member.empty()) Name_Member_In_Pending_Error(member);
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
}

}  // namespace morvek::python
