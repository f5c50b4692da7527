#pragma once
// The Python side of library objects: one Python class per library class, whose
// attributes are descriptors made from the class's member descriptions.
//
//   morvek.Object          every library object (isinstance checks)
//   morvek.Set             sets and collections: len(), s[0], s[-1], s[1:3], s["key"],
//                          `"key" in s`, iteration, bool(s) == (len(s) > 0)
//   morvek.GPS_Reading ... a class per library class, made when first met: each
//                          described property is a data descriptor (read without a failed
//                          lookup first), each method a method descriptor, plus the Python
//                          extras of that class (morvek/_classes.py: repr, context managers,
//                          pickling, NumPy rows)
//
// A library object comes back as the same Python object while Python holds it. Names
// that differ from a member's only in letter case, and members an object answers without
// describing them, are reached by name after the descriptors (a slower path).
//
// Python's garbage collector sees the Python objects a collection holds when nothing else
// holds that collection, so a cycle through one (a Python object holding the collection
// that holds it) is collected.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding.hpp"

namespace morvek::python {

// The Python object of a library object.
struct Wrapper {
  PyObject_HEAD std::shared_ptr<Object> object;
  PyObject* dict;
  PyObject* weaklist;
  bool collection;  // a Morvek.Collection, whose Python members the collector sees
};

struct Member_Entry;

// What the binding knows of one Python class of library objects.
struct Class_Info {
  std::string name;  // "GPS_Reading"
  const Member_List* members = nullptr;
  bool is_set = false;      // Count and Item: the sequence protocol
  bool enumerates = false;  // NewEnum: iteration by enumerator, positions from 1
  int index_base = 1;       // Item's number of Python index 0
  bool keeps_null = false;  // a collection gives Null back as morvek.Null
  // The descriptors, by exact member name.
  std::unordered_map<std::string, Member_Entry*> entries;
};

// The library object of a Python value, or nullptr when it is none.
Object* Unwrap(PyObject* value) noexcept;
// The library object of an argument; TypeError naming `what` when it is none.
Object& Require_Object(py::handle value, const char* what);
// The Python object of a library object (None for Nothing).
py::object Wrap(const std::shared_ptr<Object>& object);

// The class information of a Python class of library objects (never nullptr for the
// type of a Wrapper).
const Class_Info& Info_Of(PyTypeObject* type);

// The Python class of objects like `object`, made on first use.
PyTypeObject* Class_For(const Object& object);

// Runs a member as the descriptors do: a get, a put (let or set by the value's kind) or
// a call; `python_name` names it in errors ("GPS_Reading.Latitude").
py::object Get_Member(Object& self, const Class_Info& info, const Member_Entry* entry,
                      std::string_view name);
void Put_Member(Object& self, const Class_Info& info, std::string_view name, py::handle value);

// The Python name of a library class ("GPS_Reading", "Fields", "XML_Node", ...).
std::string Python_Class_Name(const Object& object);

void Bind_Member_Descriptors(py::module_& m);
// The slots of morvek.Set: the sequence and mapping protocols (set_protocol.cpp).
std::vector<PyType_Slot> Set_Protocol_Slots();
// Makes the descriptors of a new class into `namespace_dict`.
void Add_Member_Descriptors(Class_Info& info, py::dict namespace_dict);
// After the class exists: the descriptors learn their owner.
void Set_Descriptor_Owner(Class_Info& info, PyTypeObject* owner);

}  // namespace morvek::python
