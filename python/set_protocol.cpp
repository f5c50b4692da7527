// Sets and collections as Python sequences (morvek.Set):
//
//   s[0], s[-1]     the first and last member (Python counts from 0; s.Item(1) is s[0])
//   s[1:3]          a list of members
//   s["key"]        the member with a key (KeyError, also morvek.Error 5, when none)
//   "key" in s      a key lookup; any other value: whether it is a member
//   del s["key"]    Remove
//   len(s), bool(s), iter(s), reversed(s)
//
// Recordset fields (no NewEnum) number their columns from 0 already: f[0] is Item(0).
// Iteration walks a snapshot taken when it starts, as the library's enumerators do.

#include <memory>
#include <vector>

#include "member_entry.hpp"
#include "morvek/collection.hpp"
#include "morvek/recordset.hpp"

namespace morvek::python {
namespace {

// Only for a self that is a Wrapper holding an object: neither the cast nor the dereference is
// checked.
Object& Self(PyObject* self) { return *reinterpret_cast<Wrapper*>(self)->object; }

std::int32_t Count_Of(PyObject* self) {
  Before_Library_Call();
  Args none;
  return Self(self).Invoke("Count", Invoke_Kind::Get, none).To_Long();
}

// index is either a library position, already shifted by index_base, or a key; Item tells them
// apart by the variant's type.
py::object Item_At(PyObject* self, const Class_Info& info, const Variant& index) {
  Before_Library_Call();
  Args args{index};
  return To_Python(Self(self).Invoke("Item", Invoke_Kind::Method, args), info.keeps_null);
}

// A Python index (negative from the end) as the library's position; IndexError outside.
std::int32_t Position_Of(PyObject* self, const Class_Info& info, Py_ssize_t index) {
  // Count is asked anew for each index, so the check follows members added or removed since. With
  // 5 members and index_base 1, index -1 becomes 4 and then position 5, while 5 and -6 are
  // refused. An empty set refuses every index.
  const std::int32_t count = Count_Of(self);
  const Py_ssize_t from_zero = index < 0 ? index + count : index;
  if (from_zero < 0 || from_zero >= count)
    Raise_Python(error_number::Subscript_Out_Of_Range,
                 info.name + "[" + std::to_string(index) + "]",
                 "index " + std::to_string(index) + " outside a set of " + std::to_string(count) +
                     (count == 1 ? " member" : " members") + " (Python counts from 0)");
  return static_cast<std::int32_t>(from_zero + info.index_base);
}

std::string Key_Context(const Class_Info& info, PyObject* key) {
  return info.name + "[" + Short_Repr(key) + "]";
}

Py_ssize_t Set_Length(PyObject* self) {
  try {
    // C++ exceptions must not pass through Python's C slots, so each slot catches everything, sets
    // a Python error and returns its failure value, here -1.
    return Count_Of(self);
  } catch (...) {
    Translate_Current_Exception([&] { return "len(" + Info_Of(Py_TYPE(self)).name + ")"; });
    return -1;
  }
}

// The sequence slot, which reversed(s) uses; s[i] written in Python goes to Set_Subscript, as the
// mapping slot is tried first.
PyObject* Set_Item(PyObject* self, Py_ssize_t index) {
  const Class_Info& info = Info_Of(Py_TYPE(self));
  try {
    return Item_At(self, info, Variant(Position_Of(self, info, index))).release().ptr();
  } catch (...) {
    Translate_Current_Exception([&] { return info.name + "[" + std::to_string(index) + "]"; });
    return nullptr;
  }
}

PyObject* Set_Subscript(PyObject* self, PyObject* key) {
  const Class_Info& info = Info_Of(Py_TYPE(self));
  // Decided before the try block because the handler needs it too, to report a failed key lookup
  // differently from a failed index.
  const bool by_key = PyUnicode_Check(key);
  try {
    // Takes whatever has __index__, so numpy integers work and True counts as 1.
    if (PyIndex_Check(key)) {
      Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
      // -1 is also a valid index, so only a pending Python error marks failure. An int too large
      // for Py_ssize_t raises IndexError here instead of being clipped.
      if (index == -1 && PyErr_Occurred()) return nullptr;
      return Item_At(self, info, Variant(Position_Of(self, info, index))).release().ptr();
    }
    if (PySlice_Check(key)) {
      Py_ssize_t start, stop, step;
      if (PySlice_Unpack(key, &start, &stop, &step) < 0) return nullptr;
      // Clips the bounds to the current count, so the positions below need no range check. With 5
      // members and index_base 1, s[1:3] has length 2 and reads Items 2 and 3; s[::-1] starts at 4
      // with step -1 and reads Items 5 down to 1. An empty slice gives an empty list.
      const Py_ssize_t length = PySlice_AdjustIndices(Count_Of(self), &start, &stop, step);
      py::list members;
      for (Py_ssize_t i = 0, at = start; i < length; ++i, at += step)
        members.append(
            Item_At(self, info, Variant(static_cast<std::int32_t>(at + info.index_base))));
      return members.release().ptr();
    }
    if (by_key) return Item_At(self, info, To_Variant(key)).release().ptr();
    PyErr_Format(PyExc_TypeError, "%s indices are int, slices or str keys, not %s",
                 info.name.c_str(), Py_TYPE(key)->tp_name);
    return nullptr;
  } catch (...) {
    Translate_Current_Exception([&] { return Key_Context(info, key); }, by_key);
    return nullptr;
  }
}

int Set_Ass_Subscript(PyObject* self, PyObject* key, PyObject* value) {
  const Class_Info& info = Info_Of(Py_TYPE(self));
  // Python uses this one slot for both assignment and del; a null value means del.
  if (value != nullptr) {
    PyErr_Format(PyExc_TypeError,
                 "%s members are added with Add(item, key, before, after), not by assignment",
                 info.name.c_str());
    return -1;
  }
  const bool by_key = PyUnicode_Check(key);
  try {
    Variant index;
    if (PyIndex_Check(key)) {
      Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
      if (i == -1 && PyErr_Occurred()) return -1;
      // The same translation as for reading: del s[-1] on 5 members with index_base 1 removes
      // position 5.
      index = Variant(Position_Of(self, info, i));
    } else if (by_key) {
      index = To_Variant(key);
    } else {
      PyErr_Format(PyExc_TypeError, "del %s[...] takes an int or a str key", info.name.c_str());
      return -1;
    }
    Args args{index};
    Self(self).Invoke("Remove", Invoke_Kind::Method, args);
    return 0;
  } catch (...) {
    Translate_Current_Exception([&] { return "del " + Key_Context(info, key); }, by_key);
    return -1;
  }
}

// The members, in order, as they are now.
std::vector<Variant> Snapshot(PyObject* self, const Class_Info& info) {
  Object& object = Self(self);
  // Errors from here on leave as C++ exceptions; Set_Iter and Set_Contains translate them.
  if (info.enumerates) return Enumerate(Object_Ref(object.shared_from_this()));
  std::vector<Variant> members;
  const std::int32_t count = Count_Of(self);
  members.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    // Without an enumerator the members are read by number: a count of 3 with index_base 0 asks
    // for Items 0, 1 and 2.
    Args args{Variant(i + info.index_base)};
    members.push_back(object.Invoke("Item", Invoke_Kind::Method, args));
  }
  return members;
}

// --- The iterator over a snapshot -----------------------------------------------------------

struct Snapshot_Iterator {
  // A raw owning pointer, because PyObject_New runs no C++ constructors; Set_Iter fills the fields
  // and Iterator_Dealloc deletes the vector. The iterator holds the member values, not the set.
  PyObject_HEAD std::vector<Variant>* members;
  std::size_t next;
  bool keep_null;
};

PyTypeObject* iterator_type = nullptr;

PyObject* Iterator_Next(PyObject* self) {
  auto* it = reinterpret_cast<Snapshot_Iterator*>(self);
  // Returning nullptr with no error set ends the iteration. next stays at the end, so further
  // calls end again.
  if (it->members == nullptr || it->next >= it->members->size()) return nullptr;
  try {
    // next moves on before the conversion, so a member that fails to convert is not tried again by
    // the following call.
    return To_Python((*it->members)[it->next++], it->keep_null).release().ptr();
  } catch (...) {
    Translate_Current_Exception([] { return std::string("iterating a set"); });
    return nullptr;
  }
}

PyObject* Iterator_Length_Hint(PyObject* self, PyObject*) {
  auto* it = reinterpret_cast<Snapshot_Iterator*>(self);
  // next never passes size(), so the unsigned subtraction cannot wrap.
  return PyLong_FromSize_t(it->members == nullptr ? 0 : it->members->size() - it->next);
}

void Iterator_Dealloc(PyObject* self) {
  auto* it = reinterpret_cast<Snapshot_Iterator*>(self);
  // Each instance of a heap type owns a reference to its type. The type is read before the memory
  // is freed and released last.
  PyTypeObject* type = Py_TYPE(self);
  delete it->members;
  PyObject_Free(self);
  Py_DECREF(type);
}

PyMethodDef iterator_methods[] = {{"__length_hint__", Iterator_Length_Hint, METH_NOARGS, nullptr},
                                  {nullptr, nullptr, 0, nullptr}};

PyTypeObject* Iterator_Type() {
  // Made on first use and kept in iterator_type, so later iterators share one type.
  if (iterator_type == nullptr) {
    static PyType_Slot slots[] = {{Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
                                  {Py_tp_iternext, reinterpret_cast<void*>(Iterator_Next)},
                                  {Py_tp_dealloc, reinterpret_cast<void*>(Iterator_Dealloc)},
                                  {Py_tp_methods, iterator_methods},
                                  {0, nullptr}};
    static PyType_Spec spec = {"morvek.SetIterator", sizeof(Snapshot_Iterator), 0,
                               Py_TPFLAGS_DEFAULT, slots};
    iterator_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
    if (iterator_type == nullptr) throw py::error_already_set();
  }
  return iterator_type;
}

PyObject* Set_Iter(PyObject* self) {
  const Class_Info& info = Info_Of(Py_TYPE(self));
  try {
    // The unique_ptr frees the snapshot if making the type or the iterator fails; ownership passes
    // on only once the iterator exists.
    auto members = std::make_unique<std::vector<Variant>>(Snapshot(self, info));
    auto* it = PyObject_New(Snapshot_Iterator, Iterator_Type());
    if (it == nullptr) return nullptr;
    it->members = members.release();
    it->next = 0;
    it->keep_null = info.keeps_null;
    return reinterpret_cast<PyObject*>(it);
  } catch (...) {
    Translate_Current_Exception([&] { return "iter(" + info.name + ")"; });
    return nullptr;
  }
}

// `key in s` for text; for any other value, whether it is one of the members.
int Set_Contains(PyObject* self, PyObject* value) {
  const Class_Info& info = Info_Of(Py_TYPE(self));
  try {
    if (PyUnicode_Check(value)) {
      try {
        Args args{To_Variant(value)};
        Self(self).Invoke("Item", Invoke_Kind::Method, args);
        return 1;
      } catch (const Error& e) {
        // An unknown key, or for recordset fields an unknown column.
        if (e.Number() == error_number::Invalid_Procedure_Call ||
            e.Number() == database_error::Column_Not_Found)
          return 0;
        throw;
      }
    }
    // An int is compared with the members here, not taken as a position: 1 in s asks whether some
    // member equals 1.
    for (const Variant& member : Snapshot(self, info)) {
      py::object python = To_Python(member, info.keeps_null);
      if (python.ptr() == value) return 1;
      int equal = PyObject_RichCompareBool(python.ptr(), value, Py_EQ);
      // Nonzero is either 1 for a match or -1 when the comparison raised, and both are the slot's
      // own return values.
      if (equal != 0) return equal;
    }
    return 0;
  } catch (...) {
    Translate_Current_Exception([&] { return Short_Repr(value) + " in " + info.name; });
    return -1;
  }
}

}  // namespace

// The list has no closing {0, nullptr}, which PyType_FromSpec needs to find the end, so whoever
// builds the type must append it after the last slot.
std::vector<PyType_Slot> Set_Protocol_Slots() {
  return {{Py_mp_length, reinterpret_cast<void*>(Set_Length)},
          {Py_sq_length, reinterpret_cast<void*>(Set_Length)},
          {Py_mp_subscript, reinterpret_cast<void*>(Set_Subscript)},
          {Py_mp_ass_subscript, reinterpret_cast<void*>(Set_Ass_Subscript)},
          {Py_sq_item, reinterpret_cast<void*>(Set_Item)},
          {Py_sq_contains, reinterpret_cast<void*>(Set_Contains)},
          {Py_tp_iter, reinterpret_cast<void*>(Set_Iter)}};
}

}  // namespace morvek::python
