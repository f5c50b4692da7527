// Values between Python and the library's variants.
//
// Python floats go to the library as Doubles: every member that stores a Single converts
// its argument itself (with the platform's rounding and overflow check), so a Double
// gives the same Single a Single would, and members that keep any variant (a collection's
// items) keep the full value. On the way back a Single becomes the float of its shortest
// decimal text, the value a person wrote: 5.3 stored as a Single reads 5.3.
//
// Values from Python are outside input: a list that holds itself, lists nested past
// Max_Nesting, array bounds beyond 32 bits and text UTF-8 cannot carry are refused with
// a clear error before the library sees them.

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "binding.hpp"
#include "object_types.hpp"
#include "python_object.hpp"

namespace morvek::python {
namespace {

// The lists being converted on this thread, outermost first: a list met again while it
// is on this path holds itself.
thread_local std::vector<PyObject*> open_lists;

class Open_List {
 public:
  explicit Open_List(PyObject* list) {
    for (PyObject* open : open_lists)
      if (open == list)
        Raise_Python(error_number::Invalid_Procedure_Call, Short_Repr(list),
                     "a list that contains itself cannot become an array");
    if (open_lists.size() >= static_cast<std::size_t>(Max_Nesting))
      Raise_Python(error_number::Invalid_Procedure_Call, "",
                   "lists nested deeper than " + std::to_string(Max_Nesting) +
                       " levels cannot become an array");
    open_lists.push_back(list);
  }
  ~Open_List() { open_lists.pop_back(); }
  Open_List(const Open_List&) = delete;
  Open_List& operator=(const Open_List&) = delete;
};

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
  if (d == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    Raise_Python(error_number::Overflow, Short_Repr(value), "a number beyond a Double's range");
  }
  return Variant(d);
}

bool Is_Row_List(py::handle value) {
  return PyList_CheckExact(value.ptr()) || PyTuple_CheckExact(value.ptr()) ||
         py::isinstance(value, Types().array);
}

// A lower bound of morvek.Array: a whole number in 32 bits.
std::int64_t Lower_Bound_Of(py::handle bound) {
  if (!PyIndex_Check(bound.ptr()))
    Raise_Python(error_number::Type_Mismatch, Short_Repr(bound), "an array bound must be an int");
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(
      py::reinterpret_steal<py::object>(PyNumber_Index(bound.ptr())).ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || v < INT32_MIN || v > INT32_MAX)
    Raise_Python(error_number::Overflow, Short_Repr(bound), "an array bound beyond 32 bits");
  return v;
}

// The upper bound of a dimension of `count` elements from `lower`, in 64 bits: it must
// fit in 32 bits (an empty dimension's upper bound is lower - 1).
std::int32_t Upper_Bound_Of(std::int64_t lower, std::int64_t count, py::handle value) {
  const std::int64_t upper = lower + count - 1;
  if (upper < INT32_MIN || upper > INT32_MAX)
    Raise_Python(error_number::Overflow, Short_Repr(value),
                 "array bounds beyond 32 bits (lower bound " + std::to_string(lower) + ", " +
                     std::to_string(count) + " elements)");
  return static_cast<std::int32_t>(upper);
}

Variant Array_Variant(py::handle value) {
  Open_List open(value.ptr());
  std::int64_t lower1 = 0, lower2 = 0;
  if (py::isinstance(value, Types().array)) {
    py::object bounds = value.attr("lower_bounds");
    if (py::len(bounds) != 2)
      Raise_Python(error_number::Invalid_Procedure_Call, Short_Repr(bounds),
                   "lower_bounds must be two numbers");
    lower1 = Lower_Bound_Of(bounds[py::int_(0)]);
    lower2 = Lower_Bound_Of(bounds[py::int_(1)]);
  }
  py::sequence rows = py::reinterpret_borrow<py::sequence>(value);
  const std::int64_t row_count = static_cast<std::int64_t>(rows.size());
  std::int64_t column_count = 0;
  for (py::handle row : rows) {
    if (!PyList_Check(row.ptr()) && !PyTuple_Check(row.ptr()))
      Raise_Python(error_number::Type_Mismatch, Short_Repr(row),
                   "a list passed to the library is a 2-D array: a list of row lists");
    column_count = static_cast<std::int64_t>(py::len(row));
  }
  const std::int32_t upper1 = Upper_Bound_Of(lower1, row_count, value);
  const std::int32_t upper2 = Upper_Bound_Of(lower2, column_count, value);
  Variant_Array array(static_cast<std::int32_t>(lower1), upper1, static_cast<std::int32_t>(lower2),
                      upper2);
  for (std::int64_t i = 0; i < row_count; ++i) {
    py::sequence row = rows[static_cast<std::size_t>(i)];
    if (static_cast<std::int64_t>(row.size()) != column_count)
      Raise_Python(error_number::Invalid_Procedure_Call, Short_Repr(value),
                   "the rows of a 2-D array must all have the same length");
    for (std::int64_t j = 0; j < column_count; ++j)
      array.At(static_cast<std::int32_t>(lower1 + i), static_cast<std::int32_t>(lower2 + j)) =
          To_Variant(row[static_cast<std::size_t>(j)]);
  }
  return Variant(std::move(array));
}

// Library arrays are values a C++ host may nest; the depth is bounded as on the way in.
thread_local int array_depth = 0;

py::object Convert(const Variant& value, bool keep_null, bool exact);

py::object Array_Object(const Variant_Array& array, bool keep_null, bool exact) {
  if (array_depth >= Max_Nesting)
    Raise_Python(error_number::Invalid_Procedure_Call, "",
                 "arrays nested deeper than " + std::to_string(Max_Nesting) + " levels");
  ++array_depth;
  struct Leave {
    ~Leave() { --array_depth; }
  } leave;
  const std::int32_t l1 = array.Lower_Bound(1), u1 = array.Upper_Bound(1);
  const std::int32_t l2 = array.Lower_Bound(2), u2 = array.Upper_Bound(2);
  py::list rows;
  for (std::int64_t i = l1; i <= u1; ++i) {
    py::list row;
    for (std::int64_t j = l2; j <= u2; ++j)
      row.append(Convert(array.At(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)),
                         keep_null, exact));
    rows.append(row);
  }
  return Types().array(rows, py::make_tuple(l1, l2));
}

// {key: count} from the (0..1, 0..n-1) array of the count statistics. Keys that repeat
// (event types whose names are alike) add up, so no count is lost.
py::object Count_Table(const Variant& value) {
  if (value.Type() != Variant_Type::Array) return To_Python(value);
  const Variant_Array& a = value.As_Array();
  const std::int32_t l1 = a.Lower_Bound(1), l2 = a.Lower_Bound(2), u2 = a.Upper_Bound(2);
  if (a.Upper_Bound(1) != l1 + 1) return To_Python(value);
  py::dict table;
  for (std::int64_t j = l2; j <= u2; ++j) {
    const auto column = static_cast<std::int32_t>(j);
    py::object key = To_Python(a.At(l1, column));
    py::object count = To_Python(a.At(l1 + 1, column));
    if (table.contains(key)) {
      PyObject* sum = PyNumber_Add(py::object(table[key]).ptr(), count.ptr());
      if (sum == nullptr) throw py::error_already_set();
      count = py::reinterpret_steal<py::object>(sum);
    }
    table[key] = count;
  }
  return table;
}

}  // namespace

double Shortest_Double(float value) noexcept {
  if (!std::isfinite(value)) return value;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double result = value;
  std::from_chars(text, written.ptr, result);
  return result;
}

std::string Short_Repr(py::handle value) {
  PyObject* text = PyObject_Repr(value.ptr());
  if (text == nullptr) {
    PyErr_Clear();
    return "<" + std::string(Py_TYPE(value.ptr())->tp_name) + ">";
  }
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size);
  std::string result = utf8 != nullptr ? std::string(utf8, static_cast<std::size_t>(size)) : "";
  if (utf8 == nullptr) PyErr_Clear();
  Py_DECREF(text);
  if (result.size() > 80) {
    std::size_t cut = 77;
    while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;
    result = result.substr(0, cut) + "...";
  }
  return result;
}

std::string Text_Of(py::handle value, std::string_view what) {
  if (!PyUnicode_Check(value.ptr()))
    Raise_Python(error_number::Type_Mismatch, what,
                 std::string("text expected, not ") + Py_TYPE(value.ptr())->tp_name);
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (utf8 == nullptr) {
    // Only a lone surrogate (U+D800 to U+DFFF) makes a str that UTF-8 cannot carry.
    PyErr_Clear();
    const Py_ssize_t length = PyUnicode_GetLength(value.ptr());
    Py_ssize_t at = 0;
    Py_UCS4 c = 0;
    for (; at < length; ++at) {
      c = PyUnicode_ReadChar(value.ptr(), at);
      if (c >= 0xD800 && c <= 0xDFFF) break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    Raise_Python(error_number::Invalid_Procedure_Call, what,
                 std::string("text with a lone surrogate (") + code + " at index " +
                     std::to_string(at) + "), which UTF-8 cannot carry");
  }
  return std::string(utf8, static_cast<std::size_t>(size));
}

std::string Path_Of(py::handle value, std::string_view what) {
  if (PyUnicode_Check(value.ptr())) return Text_Of(value, what);
  PyObject* path = PyOS_FSPath(value.ptr());
  if (path == nullptr) throw py::error_already_set();
  py::object owned = py::reinterpret_steal<py::object>(path);
  if (PyBytes_Check(path))
    return std::string(PyBytes_AS_STRING(path), static_cast<std::size_t>(PyBytes_GET_SIZE(path)));
  return Text_Of(owned, what);
}

Variant To_Variant(py::handle value) {
  PyObject* p = value.ptr();
  if (p == Py_None) return Variant();
  if (PyBool_Check(p)) return Variant(p == Py_True);
  if (PyLong_Check(p)) return Integer_Variant(value);
  if (PyFloat_Check(p)) return Variant(PyFloat_AS_DOUBLE(p));
  if (PyUnicode_Check(p)) return Variant(Text_Of(value, Short_Repr(value)));
  if (Object* object = Unwrap(p)) return Variant(Object_Ref(object->shared_from_this()));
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

py::object To_Python(const Variant& value, bool keep_null) {
  return Convert(value, keep_null, false);
}

py::object To_Python_Exact(const Variant& value) { return Convert(value, true, true); }

namespace {

py::object Convert(const Variant& value, bool keep_null, bool exact) {
  switch (value.Type()) {
    case Variant_Type::Empty:
      return py::none();
    case Variant_Type::Null:
      return keep_null ? Types().null : py::none();
    case Variant_Type::Integer:
    case Variant_Type::Long:
      return py::reinterpret_steal<py::object>(PyLong_FromLong(value.To_Long()));
    case Variant_Type::Single:
      return py::reinterpret_steal<py::object>(PyFloat_FromDouble(
          exact ? static_cast<double>(value.To_Single()) : Shortest_Double(value.To_Single())));
    case Variant_Type::Double:
      return py::reinterpret_steal<py::object>(PyFloat_FromDouble(value.To_Double()));
    case Variant_Type::Date:
      return Datetime_From_Serial(value.To_Date());
    case Variant_Type::String: {
      const std::string text = value.To_String();
      PyObject* s =
          PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
      if (s == nullptr) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(s);
    }
    case Variant_Type::Boolean:
      return py::bool_(value.To_Boolean());
    case Variant_Type::Object:
      return Wrap(value.To_Object().Shared());
    case Variant_Type::Array:
      return Array_Object(value.As_Array(), keep_null, exact);
    case Variant_Type::Error:
      if (value.Is_Missing()) return Types().missing;
      return py::int_(value.Error_Code());
  }
  return py::none();
}

}  // namespace

py::object To_Python(const Variant& value, Value_Form form, bool keep_null) {
  switch (form) {
    case Value_Form::Plain:
      break;
    case Value_Form::Boolean:
      if (value.Is_Numeric()) return py::bool_(value.To_Boolean());
      break;
    case Value_Form::Count_Table:
      return Count_Table(value);
  }
  return To_Python(value, keep_null);
}

std::string Fold_Name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace morvek::python
