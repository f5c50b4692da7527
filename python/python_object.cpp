#include "python_object.hpp"

namespace morvek::python {
namespace {

// Methods and functions run when read as a property, as late binding runs a method
// named in a property read; other callables (classes, callable objects) are values.
bool Is_Routine(py::handle attribute) {
  PyObject* p = attribute.ptr();
  return PyMethod_Check(p) || PyFunction_Check(p) || PyCFunction_Check(p);
}

py::object Call(py::handle routine, const Args& args) {
  py::tuple call_args(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) call_args[i] = To_Python_Exact(args[i]);
  return routine(*call_args);
}

}  // namespace

Owned_Reference::~Owned_Reference() {
  if (!Py_IsInitialized() || _Py_IsFinalizing()) return;
  py::gil_scoped_acquire gil;
  Py_DECREF(object_);
}

std::string Python_Object::Resolve(std::string_view member) const {
  std::string exact(member);
  py::object target = Target();
  if (py::hasattr(target, exact.c_str())) return exact;
  const std::string folded = Fold_Name(member);
  for (py::handle name : py::reinterpret_steal<py::list>(PyObject_Dir(target.ptr()))) {
    std::string candidate = py::str(name);
    if (Fold_Name(candidate) == folded) return candidate;
  }
  return "";
}

Variant Python_Object::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  py::gil_scoped_acquire gil;
  try {
    py::object target = Target();
    if (kind == Invoke_Kind::Put || kind == Invoke_Kind::Put_Ref) {
      if (args.empty()) Raise(error_number::Invalid_Procedure_Call);
      std::string name = Resolve(member);
      if (name.empty()) name = member;  // a new attribute, as Python assignment makes one
      py::setattr(target, name.c_str(), To_Python_Exact(args.back()));
      return Variant();
    }
    // The exact name costs one lookup; other spellings need the attribute list.
    std::string exact(member);
    PyObject* found = PyObject_GetAttrString(target.ptr(), exact.c_str());
    if (found == nullptr) {
      if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
      PyErr_Clear();
      std::string name = Resolve(member);
      if (name.empty()) Raise(error_number::Member_Not_Found);
      found = PyObject_GetAttrString(target.ptr(), name.c_str());
      if (found == nullptr) throw py::error_already_set();
    }
    py::object attribute = py::reinterpret_steal<py::object>(found);
    bool call = kind == Invoke_Kind::Method ? PyCallable_Check(attribute.ptr()) != 0
                                            : Is_Routine(attribute);
    if (call) return To_Variant(Call(attribute, args));
    if (!args.empty()) Raise(error_number::Invalid_Procedure_Call);
    return To_Variant(attribute);
  } catch (py::error_already_set& e) {
    Rethrow_For_Library(e);
  }
}

}  // namespace morvek::python
