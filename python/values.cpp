// Values between Python and the library's variants.
//
// Python floats go to the library as Doubles: every member that stores a Single converts
// its argument itself (with the platform's rounding and overflow check), so a Double
// gives the same Single a Single would, and members that keep any variant (a collection's
// items) keep the full value. On the way back Singles widen exactly to Python floats.

#include <climits>
#include <cstdint>

#include "binding.hpp"
#include "python_object.hpp"

namespace morvek::python {
namespace {

Variant Integer_Variant(py::handle value) {
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow == 0 && v >= INT16_MIN && v <= INT16_MAX)
    return Variant(static_cast<std::int16_t>(v));
  if (overflow == 0 && v >= INT32_MIN && v <= INT32_MAX)
    return Variant(static_cast<std::int32_t>(v));
  // Beyond 32 bits the platform's literal is a Double; the member then reports Overflow
  // if it needs a Long.
  double d = PyLong_AsDouble(value.ptr());
  if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return Variant(d);
}

bool Is_Row_List(py::handle value) {
  return PyList_CheckExact(value.ptr()) || PyTuple_CheckExact(value.ptr()) ||
         py::isinstance(value, Types().array);
}

Variant Array_Variant(py::handle value) {
  std::int32_t lower1 = 0, lower2 = 0;
  if (py::isinstance(value, Types().array)) {
    py::tuple bounds = value.attr("lower_bounds");
    lower1 = bounds[0].cast<std::int32_t>();
    lower2 = bounds[1].cast<std::int32_t>();
  }
  py::sequence rows = py::reinterpret_borrow<py::sequence>(value);
  const auto row_count = static_cast<std::int32_t>(rows.size());
  std::int32_t column_count = 0;
  for (py::handle row : rows) {
    if (!PyList_Check(row.ptr()) && !PyTuple_Check(row.ptr()))
      throw py::type_error("a list passed to the library is a 2-D array: a list of row lists");
    column_count = static_cast<std::int32_t>(py::len(row));
  }
  Variant_Array array(lower1, lower1 + row_count - 1, lower2, lower2 + column_count - 1);
  for (std::int32_t i = 0; i < row_count; ++i) {
    py::sequence row = rows[static_cast<std::size_t>(i)];
    if (static_cast<std::int32_t>(row.size()) != column_count)
      throw py::value_error("the rows of a 2-D array must all have the same length");
    for (std::int32_t j = 0; j < column_count; ++j)
      array.At(lower1 + i, lower2 + j) = To_Variant(row[static_cast<std::size_t>(j)]);
  }
  return Variant(std::move(array));
}

py::object Array_Object(const Variant_Array& array) {
  const std::int32_t l1 = array.Lower_Bound(1), u1 = array.Upper_Bound(1);
  const std::int32_t l2 = array.Lower_Bound(2), u2 = array.Upper_Bound(2);
  py::list rows;
  for (std::int32_t i = l1; i <= u1; ++i) {
    py::list row;
    for (std::int32_t j = l2; j <= u2; ++j) row.append(To_Python(array.At(i, j)));
    rows.append(row);
  }
  return Types().array(rows, py::make_tuple(l1, l2));
}

}  // namespace

Variant To_Variant(py::handle value) {
  PyObject* p = value.ptr();
  if (p == Py_None) return Variant();
  if (PyBool_Check(p)) return Variant(p == Py_True);
  if (PyLong_Check(p)) return Integer_Variant(value);
  if (PyFloat_Check(p)) return Variant(PyFloat_AS_DOUBLE(p));
  if (PyUnicode_Check(p)) return Variant(value.cast<std::string>());
  if (py::isinstance<Object>(value))
    return Variant(Object_Ref(value.cast<std::shared_ptr<Object>>()));
  const Python_Types& types = Types();
  if (value.is(types.null)) return Variant::Null();
  if (value.is(types.missing)) return Variant::Missing();
  if (Is_Date(value)) return Variant::Date(Serial_From_Datetime(value));
  if (Is_Row_List(value)) return Array_Variant(value);
  // Other numbers (numpy's, Fraction, Decimal) by what they say they are.
  if (PyIndex_Check(p))
    return Integer_Variant(py::reinterpret_steal<py::object>(PyNumber_Index(p)));
  if (Py_TYPE(p)->tp_as_number != nullptr && Py_TYPE(p)->tp_as_number->nb_float != nullptr) {
    double d = PyFloat_AsDouble(p);
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return Variant(d);
  }
  return Variant(
      Object_Ref(std::make_shared<Python_Object>(py::reinterpret_borrow<py::object>(value))));
}

py::object To_Python(const Variant& value) {
  switch (value.Type()) {
    case Variant_Type::Empty:
      return py::none();
    case Variant_Type::Null:
      return Types().null;
    case Variant_Type::Integer:
    case Variant_Type::Long:
      return py::int_(value.To_Long());
    case Variant_Type::Single:
    case Variant_Type::Double:
      return py::float_(value.To_Double());
    case Variant_Type::Date:
      return Datetime_From_Serial(value.To_Date());
    case Variant_Type::String:
      return py::str(value.To_String());
    case Variant_Type::Boolean:
      return py::bool_(value.To_Boolean());
    case Variant_Type::Object: {
      Object_Ref ref = value.To_Object();
      if (ref.Is_Nothing()) return py::none();
      if (auto wrapped = ref.As<Python_Object>()) return wrapped->Target();
      return py::cast(ref.Shared());
    }
    case Variant_Type::Array:
      return Array_Object(value.As_Array());
    case Variant_Type::Error:
      if (value.Is_Missing()) return Types().missing;
      return py::int_(value.Error_Code());
  }
  return py::none();
}

Args To_Args(const py::args& args) {
  Args result;
  result.reserve(args.size());
  for (py::handle a : args) result.push_back(To_Variant(a));
  return result;
}

std::string Fold_Name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace morvek::python
