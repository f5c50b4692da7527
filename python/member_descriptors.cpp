// The descriptors of library members in their Python classes:
//
//   r.Latitude           PropertyDescriptor.__get__: one Invoke(Get), no failed lookup first
//   r.Latitude = 35.1    PropertyDescriptor.__set__: Put (Put_Ref for an object or None)
//   s.Count              a method read as a value runs at once
//   r.Distance_To        MethodDescriptor.__get__: a bound Member, run when called:
//   r.Distance_To(other, theMetric=2)   positional and keyword arguments by the described
//                        argument names; out arguments come back as a tuple after the result
//
// Docstrings are the descriptions (with the arguments, the type and the units), and
// inspect.signature works on every method.

#include <algorithm>

#include "member_entry.hpp"

#include <structmember.h>  // after Python.h

namespace morvek::python {
namespace {

// Property and method descriptors share this layout, and only their type object tells them apart.
// No Python reference is held, so neither type needs garbage collection.
struct Descriptor {
  PyObject_HEAD Member_Entry* entry;  // owned by the class information, which lives for the process
};

// A method bound to its object. The interpreter finds the vectorcall pointer in each instance
// through the offset given in bound_members. self becomes null once the garbage collector has
// cleared the object, so code that uses it must test for that.
struct Bound_Member {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* self;  // the library object's Python object (a strong reference)
  const Member_Entry* entry;
};

// These three are filled by Bind_Member_Descriptors, which must run before Add_Member_Descriptors
// allocates any descriptor. They keep their references for the life of the process.
PyTypeObject* property_type = nullptr;
PyTypeObject* method_type = nullptr;
PyTypeObject* bound_type = nullptr;

// Whether `self` is an object of the descriptor's class; TypeError set when it is not.
bool Is_Owner_Object(PyObject* self, const Member_Entry& entry) {
  // Subclasses pass too. The owner is filled in by Set_Descriptor_Owner after the class exists, so
  // no descriptor may be used on an object before that.
  if (PyObject_TypeCheck(self, entry.owner)) return true;
  PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a %s object, not %s",
               entry.info.name.c_str(), entry.owner->tp_name, Py_TYPE(self)->tp_name);
  return false;
}

// The cast to Wrapper is valid only because the type was checked first. The Python error is
// already set at that point, so the exception thrown carries nothing and only unwinds to the
// enclosing slot.
Object& Self_Of(PyObject* self, const Member_Entry& entry) {
  if (!Is_Owner_Object(self, entry)) throw Python_Error_Pending{};
  return *reinterpret_cast<Wrapper*>(self)->object;
}

// "GPS_Reading.Distance_To(<GPS_Reading ...>, 7)"
std::string Call_Context(const Member_Entry& entry, PyObject* const* args, std::size_t nargs,
                         PyObject* kwnames) {
  std::string text = entry.qualname + "(";
  // The arguments follow the vectorcall layout: positional values first, then the keyword values
  // in the order of kwnames. With nargs 1 and one keyword, args[1] belongs to kwnames[0], hence
  // the index i - nargs.
  const std::size_t nkw =
      kwnames != nullptr ? static_cast<std::size_t>(PyTuple_GET_SIZE(kwnames)) : 0;
  for (std::size_t i = 0; i < nargs + nkw; ++i) {
    if (i > 0) text += ", ";
    if (i >= nargs) {
      text += py::str(PyTuple_GET_ITEM(kwnames, static_cast<Py_ssize_t>(i - nargs)))
                  .cast<std::string>();
      text += "=";
    }
    text += Short_Repr(args[i]);
  }
  return text + ")";
}

// Finds a keyword's position among the described arguments, comparing folded names. Any_Number
// doubles as the "not found" result, so callers must test for it before using the value as an
// index.
std::size_t Argument_Position(const Member_Info& info, std::string_view name) {
  for (std::size_t i = 0; i < info.arguments.size(); ++i) {
    const std::string& candidate = info.arguments[i].name;
    if (candidate.size() == name.size() && Fold_Name(candidate) == Fold_Name(name)) return i;
  }
  return Member_Info::Any_Number;
}

[[noreturn]] void Argument_Error(const std::string& text) {
  PyErr_SetString(PyExc_TypeError, text.c_str());
  throw Python_Error_Pending{};
}

// Python's arguments as the library's argument vector: keywords by the described
// argument names, gaps before a keyword given as the missing marker.
Args Library_Args(const Member_Entry& entry, PyObject* const* args, std::size_t nargs,
                  PyObject* kwnames) {
  const Member_Info& info = entry.info;
  Args result;
  // Room for the described arguments is reserved up front, so keywords that extend the vector do
  // not reallocate it.
  result.reserve(std::max(nargs, info.arguments.size()));
  for (std::size_t i = 0; i < nargs; ++i) result.push_back(To_Variant(args[i]));
  // Runs parallel to result and records which positions the caller really filled. A gap holds the
  // missing marker, and this vector lets a later keyword fill it and lets the check at the end
  // find required arguments that were left out.
  std::vector<bool> given(nargs, true);
  if (kwnames != nullptr) {
    const auto nkw = static_cast<std::size_t>(PyTuple_GET_SIZE(kwnames));
    for (std::size_t k = 0; k < nkw; ++k) {
      PyObject* key = PyTuple_GET_ITEM(kwnames, static_cast<Py_ssize_t>(k));
      const std::string name = Text_Of(key, entry.qualname);
      const std::size_t at = Argument_Position(info, name);
      if (at == Member_Info::Any_Number)
        Argument_Error(entry.qualname + "() got an unexpected keyword argument '" + name + "'");
      // Catches an argument passed both by position and by keyword as well as two spellings of one
      // name that fold to the same argument.
      if (at < given.size() && given[at])
        Argument_Error(entry.qualname + "() got multiple values for argument '" +
                       info.arguments[at].name + "'");
      // With one positional argument and a keyword for index 3, both vectors grow to 4 and indexes
      // 1 and 2 stay marked as not given. A later keyword for index 1 then finds its slot and does
      // not grow them again.
      if (result.size() <= at) {
        result.resize(at + 1, Variant::Missing());
        given.resize(at + 1, false);
      }
      result[at] = To_Variant(args[nargs + k]);
      given[at] = true;
    }
  }
  // Out arguments need no value: the member writes them, and they come back as results.
  for (std::size_t i = 0; i < info.required_args && i < info.arguments.size(); ++i)
    if (!info.arguments[i].out && (i >= given.size() || !given[i]))
      Raise_Python(error_number::Wrong_Argument_Count, entry.qualname + "()",
                   "missing required argument '" + info.arguments[i].name + "'");
  return result;
}

// The result with the out arguments after it.
py::object Results(const Member_Entry& entry, const Variant& result, const Args& args) {
  // Whether a null value survives the conversion is a property of the class, so the same setting
  // applies to the result and to the out arguments.
  const bool keep_null = entry.owner_info->keeps_null;
  if (entry.outs.empty()) return To_Python(result, entry.form, keep_null);
  py::list values;
  // An Empty result is dropped, so a member that only writes out arguments returns just those.
  // With one out argument the caller gets the bare value; with a result and one out argument, a
  // tuple of two.
  if (!result.Is_Empty()) values.append(To_Python(result, entry.form, keep_null));
  // The values are read from the same vector that was passed to Invoke, because the member wrote
  // its out arguments there.
  for (std::size_t i : entry.outs) values.append(To_Python(args[i], keep_null));
  if (values.size() == 1) return values[0];
  return py::tuple(values);
}

// Called when an event is read like a value. It never returns, which Get_Member relies on in its
// switch.
[[noreturn]] void Event_Error(const Member_Entry& entry) {
  Raise_Python(error_number::Member_Not_Found, entry.qualname,
               "an event, raised to handlers (on_new_reading, on_unlocked, on_no_data)");
}

// A lookup by key: Item or Remove with text.
bool Key_Lookup(const Member_Entry& entry, PyObject* const* args, std::size_t nargs) {
  // Call_Method passes the answer on to the error translation. Only text as the first positional
  // argument counts, so an integer index given to Item is not a key lookup.
  const std::string name = Fold_Name(entry.info.name);
  return (name == "item" || name == "remove") && nargs >= 1 && PyUnicode_Check(args[0]);
}

// --- PropertyDescriptor -------------------------------------------------------------------

PyObject* Property_Get(PyObject* descriptor, PyObject* self, PyObject*) {
  const Member_Entry& entry = *reinterpret_cast<Descriptor*>(descriptor)->entry;
  // Python passes a null self when the attribute is read from the class, as in
  // GPS_Reading.Latitude. The descriptor then returns itself, as a new reference, which keeps its
  // docstring and description reachable.
  if (self == nullptr) {
    Py_INCREF(descriptor);
    return descriptor;
  }
  // The interpreter calls this slot as a C function, so no C++ exception may leave it. Whatever is
  // thrown becomes the Python error, and the null result reports it.
  try {
    return Get_Member(Self_Of(self, entry), *entry.owner_info, &entry, entry.info.name)
        .release()
        .ptr();
  } catch (...) {
    Translate_Current_Exception([&] { return entry.qualname; }, false, entry.qualname);
    return nullptr;
  }
}

// Having a set slot makes this a data descriptor, so it takes precedence over an entry of the same
// name in the object's __dict__.
int Property_Set(PyObject* descriptor, PyObject* self, PyObject* value) {
  const Member_Entry& entry = *reinterpret_cast<Descriptor*>(descriptor)->entry;
  // Python uses the same slot for del, with a null value, which must be caught before the value is
  // converted.
  if (value == nullptr) {
    PyErr_Format(PyExc_AttributeError, "the member %s cannot be deleted", entry.qualname.c_str());
    return -1;
  }
  try {
    Put_Member(Self_Of(self, entry), *entry.owner_info, entry.info.name, value);
    return 0;
  } catch (...) {
    Translate_Current_Exception([&] { return entry.qualname; }, false, entry.qualname);
    return -1;
  }
}

// --- MethodDescriptor and the bound Member ------------------------------------------------

PyObject* Bound_Call(PyObject* callable, PyObject* const* args, std::size_t nargsf,
                     PyObject* kwnames) {
  auto* bound = reinterpret_cast<Bound_Member*>(callable);
  // The garbage collector may have cleared the object while something else in the same cycle still
  // calls this method.
  if (bound->self == nullptr) {
    PyErr_SetString(PyExc_ReferenceError, "the object of this method is gone");
    return nullptr;
  }
  try {
    // nargsf can carry a flag bit beside the count, so the count must be taken with
    // PyVectorcall_NARGS. Call_Method reports the member's own errors itself; the catch below is
    // for what still escapes, such as a failure while the error text is built.
    return Call_Method(*reinterpret_cast<Wrapper*>(bound->self)->object, *bound->entry, args,
                       PyVectorcall_NARGS(nargsf), kwnames);
  } catch (...) {
    Translate_Current_Exception([] { return std::string(); });
    return nullptr;
  }
}

PyObject* Make_Bound(PyObject* self, const Member_Entry* entry) {
  auto* bound = PyObject_GC_New(Bound_Member, bound_type);
  if (bound == nullptr) return nullptr;
  // PyObject_GC_New leaves these fields uninitialised, so all of them are set before the object is
  // tracked. From then on the collector may run Bound_Traverse, which reads self.
  bound->vectorcall = Bound_Call;
  Py_INCREF(self);
  bound->self = self;
  bound->entry = entry;
  PyObject_GC_Track(bound);
  return reinterpret_cast<PyObject*>(bound);
}

// This type has no set slot, so an entry of the same name in the object's __dict__ hides the
// method, as with ordinary Python functions.
PyObject* Method_Get(PyObject* descriptor, PyObject* self, PyObject*) {
  const Member_Entry* entry = reinterpret_cast<Descriptor*>(descriptor)->entry;
  if (self == nullptr) {
    Py_INCREF(descriptor);
    return descriptor;
  }
  // The TypeError is already set, so returning null is enough.
  if (!Is_Owner_Object(self, *entry)) return nullptr;
  return Make_Bound(self, entry);
}

// GPS_Reading.Distance_To(reading, other): the descriptor read from the class, called with
// the object first.
PyObject* Method_Call(PyObject* descriptor, PyObject* args, PyObject* kwargs) {
  const Member_Entry& entry = *reinterpret_cast<Descriptor*>(descriptor)->entry;
  // Without this test the read of item 0 below would go past the end of an empty tuple.
  if (PyTuple_GET_SIZE(args) < 1) {
    PyErr_Format(PyExc_TypeError, "%s() needs the object as its first argument",
                 entry.qualname.c_str());
    return nullptr;
  }
  try {
    Object& object = Self_Of(PyTuple_GET_ITEM(args, 0), entry);
    // Holds borrowed pointers only. The args tuple and the kwargs dict own the values and outlive
    // the call.
    std::vector<PyObject*> flat;
    for (Py_ssize_t i = 1; i < PyTuple_GET_SIZE(args); ++i)
      flat.push_back(PyTuple_GET_ITEM(args, i));
    // The count must be taken before the keyword values are appended, because it marks where the
    // positional values end. For Distance_To(reading, other, theMetric=2) flat becomes {other, 2},
    // nargs is 1 and names is ("theMetric",).
    const std::size_t nargs = flat.size();
    py::object names;
    if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
      py::list keys;
      PyObject *key, *value;
      Py_ssize_t pos = 0;
      // Keys and values are collected in one pass so that they stay in step: Library_Args pairs
      // the k-th name with the k-th value after the positional ones.
      while (PyDict_Next(kwargs, &pos, &key, &value)) {
        keys.append(key);
        flat.push_back(value);
      }
      names = py::tuple(keys);
    }
    return Call_Method(object, entry, flat.data(), nargs, names ? names.ptr() : nullptr);
  } catch (...) {
    Translate_Current_Exception([] { return std::string(); });
    return nullptr;
  }
}

// Builds the text on each read from the entry. Methods and events get a call form, everything else
// a "name: type" form.
std::string Docstring(const Member_Entry& entry) {
  const Member_Info& info = entry.info;
  std::string text;
  if (entry.kind == Member_Entry::Kind::Method || entry.kind == Member_Entry::Kind::Event) {
    text = info.name + "(";
    for (std::size_t i = 0; i < info.arguments.size(); ++i) {
      const Argument_Info& a = info.arguments[i];
      if (i > 0) text += ", ";
      std::string argument = a.out ? "out " + a.name : a.name;
      if (!a.default_text.empty()) argument += "=" + a.default_text;
      // An optional argument theMetric with default text 2 shows as [theMetric=2], and an out
      // argument x as "out x".
      text += a.optional ? "[" + argument + "]" : argument;
    }
    text += ")";
    if (!info.type.empty()) text += " -> " + info.type;
  } else {
    text = info.name + ": " + (info.type.empty() ? "Variant" : info.type);
    // A method that reads as a value cannot be assigned, so it is marked read only whatever its
    // put flags say. For a property the mark depends on both flags being off.
    if (entry.kind == Member_Entry::Kind::Value_Method)
      text += " (read only)";
    else if (!info.can_let && !info.can_set)
      text += " (read only)";
    else if (info.can_set)
      text += " (an object, assigned by reference)";
  }
  if (entry.kind == Member_Entry::Kind::Event) text += " (an event)";
  if (!info.description.empty()) text += "\n\n" + info.description;
  if (entry.kind == Member_Entry::Kind::Method && !entry.outs.empty())
    text += "\n\nThe out arguments come back after the result, as a tuple.";
  return text;
}

// Tells the two layouts apart by exact type. Anything that is not a bound member is taken to be a
// Descriptor, so only the getters and repr functions of these three types may call this.
const Member_Entry& Entry_Of(PyObject* object) {
  if (Py_TYPE(object) == bound_type) return *reinterpret_cast<Bound_Member*>(object)->entry;
  return *reinterpret_cast<Descriptor*>(object)->entry;
}

PyObject* Get_Doc(PyObject* object, void*) {
  // PyUnicode_FromString copies the text, so the temporary string may end with the statement.
  return PyUnicode_FromString(Docstring(Entry_Of(object)).c_str());
}
PyObject* Get_Name(PyObject* object, void*) {
  return PyUnicode_FromString(Entry_Of(object).info.name.c_str());
}
PyObject* Get_Qualname(PyObject* object, void*) {
  return PyUnicode_FromString(Entry_Of(object).qualname.c_str());
}
PyObject* Get_Description(PyObject* object, void*) {
  try {
    return Description_Tuple(Entry_Of(object)).release().ptr();
  } catch (...) {
    Translate_Current_Exception([] { return std::string(); });
    return nullptr;
  }
}
PyObject* Get_Signature(PyObject* object, void*) {
  try {
    // The flag handed to the package's signature function is true for a descriptor, which takes
    // the object as its first argument, and false for a bound member, which already has it. That
    // function exists only after _bind_python_types has run.
    const bool bound = Py_TYPE(object) == bound_type;
    return Types()
        .signature(Description_Tuple(Entry_Of(object)), py::bool_(!bound))
        .release()
        .ptr();
  } catch (...) {
    Translate_Current_Exception([] { return std::string(); });
    return nullptr;
  }
}
PyObject* Get_Owner(PyObject* object, void*) {
  auto* owner = reinterpret_cast<PyObject*>(Entry_Of(object).owner);
  // A getter must return a new reference, and the entry holds only a plain pointer.
  Py_INCREF(owner);
  return owner;
}
PyObject* Get_Self(PyObject* object, void*) {
  PyObject* self = reinterpret_cast<Bound_Member*>(object)->self;
  // A member cleared by the collector reports None here, since a null result would mean an error.
  if (self == nullptr) self = Py_None;
  Py_INCREF(self);
  return self;
}

// The table for property descriptors, which have no __signature__ because they are not called. The
// all-null last row ends the table.
PyGetSetDef descriptor_getset[] = {{"__doc__", Get_Doc, nullptr, nullptr, nullptr},
                                   {"__name__", Get_Name, nullptr, nullptr, nullptr},
                                   {"__qualname__", Get_Qualname, nullptr, nullptr, nullptr},
                                   {"__objclass__", Get_Owner, nullptr, nullptr, nullptr},
                                   {"_description", Get_Description, nullptr, nullptr, nullptr},
                                   {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyGetSetDef method_getset[] = {{"__doc__", Get_Doc, nullptr, nullptr, nullptr},
                               {"__name__", Get_Name, nullptr, nullptr, nullptr},
                               {"__qualname__", Get_Qualname, nullptr, nullptr, nullptr},
                               {"__objclass__", Get_Owner, nullptr, nullptr, nullptr},
                               {"__signature__", Get_Signature, nullptr, nullptr, nullptr},
                               {"_description", Get_Description, nullptr, nullptr, nullptr},
                               {nullptr, nullptr, nullptr, nullptr, nullptr}};

// A bound member offers __self__ where the descriptors offer __objclass__.
PyGetSetDef bound_getset[] = {{"__doc__", Get_Doc, nullptr, nullptr, nullptr},
                              {"__name__", Get_Name, nullptr, nullptr, nullptr},
                              {"__qualname__", Get_Qualname, nullptr, nullptr, nullptr},
                              {"__self__", Get_Self, nullptr, nullptr, nullptr},
                              {"__signature__", Get_Signature, nullptr, nullptr, nullptr},
                              {"_description", Get_Description, nullptr, nullptr, nullptr},
                              {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyObject* Descriptor_Repr(PyObject* object) {
  const Member_Entry& entry = Entry_Of(object);
  // Events and methods that read as values also live in property_type, so they print as
  // "property".
  const char* what = Py_TYPE(object) == property_type ? "property" : "method";
  return PyUnicode_FromFormat("<%s %s of morvek.%s>", what, entry.info.name.c_str(),
                              entry.owner_info->name.c_str());
}

PyObject* Bound_Repr(PyObject* object) {
  auto* bound = reinterpret_cast<Bound_Member*>(object);
  if (bound->self == nullptr)
    return PyUnicode_FromFormat("<method %s>", bound->entry->qualname.c_str());
  // %R runs the repr of the object itself, so this can execute Python code.
  return PyUnicode_FromFormat("<method %s of %R>", bound->entry->qualname.c_str(), bound->self);
}

void Descriptor_Dealloc(PyObject* object) {
  // Instances of a type made from a spec own a reference to it. The type is read before the memory
  // is freed and released last. The entry is left alone, as the class information still uses it.
  PyTypeObject* type = Py_TYPE(object);
  PyObject_Free(object);
  Py_DECREF(type);
}

void Bound_Dealloc(PyObject* object) {
  // Untracking comes first, because dropping self can run arbitrary code, including a collection
  // that must not visit an object half taken apart.
  PyObject_GC_UnTrack(object);
  PyTypeObject* type = Py_TYPE(object);
  Py_CLEAR(reinterpret_cast<Bound_Member*>(object)->self);
  PyObject_GC_Del(object);
  Py_DECREF(type);
}

int Bound_Traverse(PyObject* object, visitproc visit, void* arg) {
  // The type is visited because each instance owns a reference to it. Leaving it out would hide
  // that reference from the collector's count.
  Py_VISIT(Py_TYPE(object));
  Py_VISIT(reinterpret_cast<Bound_Member*>(object)->self);
  return 0;
}

// Breaks a cycle such as an object that stores its own bound method in an attribute. Py_CLEAR sets
// self to null before releasing it, so code run by the release already sees the cleared state.
int Bound_Clear(PyObject* object) {
  Py_CLEAR(reinterpret_cast<Bound_Member*>(object)->self);
  return 0;
}

// PyType_FromSpec recognises this exact member name and takes from it where the vectorcall pointer
// lies. The vectorcall flag in bound_spec depends on it.
PyMemberDef bound_members[] = {
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(Bound_Member, vectorcall), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

// Returns a new reference, which the three globals keep.
PyTypeObject* Make_Type(PyType_Spec& spec) {
  PyObject* type = PyType_FromSpec(&spec);
  if (type == nullptr) throw py::error_already_set();
  return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace

// The path shared by bound members and calls through the class: convert the arguments, invoke by
// name, convert the results. It returns a new reference, or null with the Python error set.
PyObject* Call_Method(Object& self, const Member_Entry& entry, PyObject* const* args,
                      std::size_t nargs, PyObject* kwnames) {
  try {
    Before_Library_Call();
    Args library_args = Library_Args(entry, args, nargs, kwnames);
    // The member writes its out arguments by index, so the vector must reach the last one. outs is
    // filled in ascending order, so back() is the highest: with outs {1, 3} and one argument
    // given, the vector grows to 4.
    if (!entry.outs.empty() && library_args.size() <= entry.outs.back())
      library_args.resize(entry.outs.back() + 1);
    Variant result = self.Invoke(entry.info.name, Invoke_Kind::Method, library_args);
    return Results(entry, result, library_args).release().ptr();
  } catch (...) {
    // The text of the call, with a repr for each argument, is built only on failure, so successful
    // calls do not pay for it.
    Translate_Current_Exception([&] { return Call_Context(entry, args, nargs, kwnames); },
                                Key_Lookup(entry, args, nargs), entry.qualname);
    return nullptr;
  }
}

py::tuple Description_Tuple(const Member_Entry& entry) {
  // Indexed by the numeric value of Member_Entry::Kind, so the words must stay in the order of
  // that enumeration.
  static const char* const kinds[] = {"property", "value", "method", "event"};
  py::list arguments;
  for (const Argument_Info& a : entry.info.arguments)
    arguments.append(py::make_tuple(a.name, a.type, a.optional, a.out, a.default_text));
  std::string type = entry.info.type;
  // The form says what To_Python makes of the result, so it overrides the declared type in the
  // description.
  if (entry.form == Value_Form::Boolean) type = "Boolean";
  if (entry.form == Value_Form::Count_Table) type = "Count_Table";
  return py::make_tuple(entry.info.name, kinds[static_cast<int>(entry.kind)], type,
                        py::tuple(arguments), entry.info.description, entry.info.can_let,
                        entry.info.can_set);
}

py::object Get_Member(Object& self, const Class_Info& info, const Member_Entry* entry,
                      std::string_view name) {
  Before_Library_Call();
  Args none;
  // Without an entry nothing is known of the member's kind or form, so the name is passed on as a
  // plain Get.
  if (entry == nullptr)
    return To_Python(self.Invoke(name, Invoke_Kind::Get, none), info.keeps_null);
  switch (entry->kind) {
    case Member_Entry::Kind::Method:
      // Make_Bound returns a new reference, which is adopted here without another increment. It
      // also takes its own reference to the wrapper, so the temporary from Wrap may end with the
      // statement.
      return py::reinterpret_steal<py::object>(
          Make_Bound(Wrap(self.shared_from_this()).ptr(), entry));
    case Member_Entry::Kind::Value_Method:
      return To_Python(self.Invoke(entry->info.name, Invoke_Kind::Method, none), entry->form,
                       info.keeps_null);
    case Member_Entry::Kind::Event:
      // No break is needed, because Event_Error does not return.
      Event_Error(*entry);
    case Member_Entry::Kind::Property:
      break;
  }
  return To_Python(self.Invoke(entry->info.name, Invoke_Kind::Get, none), entry->form,
                   info.keeps_null);
}

void Put_Member(Object& self, const Class_Info& info, std::string_view name, py::handle value) {
  Before_Library_Call();
  try {
    // An object (or None, Nothing) is assigned by reference, anything else by value, as
    // the platform's Set and Let statements do. None for a member that takes only values
    // is Empty: "unknown" for the fields that may be unknown.
    auto described = info.entries.find(std::string(name));
    // True only for a described member that can be assigned by value and not by reference. A name
    // without an entry counts as not value-only, so None then stands for an empty object
    // reference.
    const bool value_only = described != info.entries.end() && described->second->info.can_let &&
                            !described->second->info.can_set;
    Args args{value.is_none() ? (value_only ? Variant() : Variant(Object_Ref()))
                              : To_Variant(value)};
    // The kind follows the converted value and not the Python type. None becomes Variant() and a
    // Put for a value-only member, or an empty Object_Ref and a Put_Ref for others.
    Invoke_Kind kind = args[0].Is_Object() ? Invoke_Kind::Put_Ref : Invoke_Kind::Put;
    self.Invoke(name, kind, args);
  } catch (const Error& e) {
    // Here the text has the value as well, as in "GPS_Reading.Latitude = 35.1". The Python error
    // is set on the spot, so what is thrown on is only the marker that one is pending.
    Set_Python_Error(e, info.name + "." + std::string(name) + " = " + Short_Repr(value));
    throw Python_Error_Pending{};
  } catch (const Python_Error_Pending&) {
    // The Python error was set deeper down, for example while the value was converted, where the
    // member was not known. Its name is added to that error and the same exception goes on.
    Name_Member_In_Pending_Error(info.name + "." + std::string(name));
    throw;
  }
}

// Fills the namespace from which the Python class is made, so the class does not exist yet and the
// owner of each entry stays open until Set_Descriptor_Owner. The entries keep a pointer to info,
// so it must not move or end afterwards.
void Add_Member_Descriptors(Class_Info& info, py::dict namespace_dict) {
  for (const Member_Info& member : *info.members) {
    // Members with no name or a leading underscore get neither a descriptor nor an entry, so
    // Put_Member treats them as not described.
    if (member.name.empty() || member.name.starts_with("_")) continue;
    auto* entry = new Member_Entry;  // lives as long as its class, for the process
    entry->info = member;
    entry->qualname = info.name + "." + member.name;
    entry->owner_info = &info;
    entry->form = Form_Of(info.name, member.name);
    switch (member.kind) {
      case Member_Kind::Property:
        entry->kind = Member_Entry::Kind::Property;
        break;
      case Member_Kind::Method:
        // This choice decides what reading the attribute does: a Value_Method runs at once, a
        // Method gives a bound member to call.
        entry->kind = member.reads_as_property ? Member_Entry::Kind::Value_Method
                                               : Member_Entry::Kind::Method;
        break;
      case Member_Kind::Event:
        entry->kind = Member_Entry::Kind::Event;
        break;
    }
    for (std::size_t i = 0; i < member.arguments.size(); ++i)
      if (member.arguments[i].out) entry->outs.push_back(i);
    const bool is_method = entry->kind == Member_Entry::Kind::Method;
    // Only true methods get the callable type. Events and value methods use the property type,
    // whose getter hands the entry to Get_Member to sort out by kind.
    auto* descriptor = PyObject_New(Descriptor, is_method ? method_type : property_type);
    if (descriptor == nullptr) throw py::error_already_set();
    // PyObject_New does not initialise the field, so it is set before the descriptor becomes
    // visible in the dictionary.
    descriptor->entry = entry;
    // The new reference is adopted by the temporary, and the dictionary takes its own, which
    // leaves the dictionary as sole owner.
    namespace_dict[py::str(member.name)] =
        py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(descriptor));
    info.entries[member.name] = entry;
  }
}

// Must be called once the Python class exists and before its members are used, since the owner
// check and __objclass__ read this pointer.
void Set_Descriptor_Owner(Class_Info& info, PyTypeObject* owner) {
  for (auto& [name, entry] : info.entries) entry->owner = owner;
}

// Creates the three types and must run before any library class is built. The slot arrays and
// specs are static, and the getset tables they name must outlive the types, which keep pointing
// into them.
void Bind_Member_Descriptors(py::module_& m) {
  static PyType_Slot property_slots[] = {
      {Py_tp_descr_get, reinterpret_cast<void*>(Property_Get)},
      {Py_tp_descr_set, reinterpret_cast<void*>(Property_Set)},
      {Py_tp_getset, descriptor_getset},
      {Py_tp_repr, reinterpret_cast<void*>(Descriptor_Repr)},
      {Py_tp_dealloc, reinterpret_cast<void*>(Descriptor_Dealloc)},
      {0, nullptr}};
  // The collection flag is absent because a Descriptor refers to no Python object except its type.
  static PyType_Spec property_spec = {"morvek.PropertyDescriptor", sizeof(Descriptor), 0,
                                      Py_TPFLAGS_DEFAULT, property_slots};
  // There is no set slot here, which is what makes a method a non-data descriptor. Calls through
  // the class arrive as a tuple and a dict, and Method_Call rearranges them.
  static PyType_Slot method_slots[] = {{Py_tp_descr_get, reinterpret_cast<void*>(Method_Get)},
                                       {Py_tp_call, reinterpret_cast<void*>(Method_Call)},
                                       {Py_tp_getset, method_getset},
                                       {Py_tp_repr, reinterpret_cast<void*>(Descriptor_Repr)},
                                       {Py_tp_dealloc, reinterpret_cast<void*>(Descriptor_Dealloc)},
                                       {0, nullptr}};
  static PyType_Spec method_spec = {"morvek.MethodDescriptor", sizeof(Descriptor), 0,
                                    Py_TPFLAGS_DEFAULT, method_slots};
  // PyVectorcall_Call serves callers that use the tuple-and-dict protocol by forwarding to the
  // instance's vectorcall pointer, so both ways of calling end in Bound_Call.
  static PyType_Slot bound_slots[] = {{Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
                                      {Py_tp_getset, bound_getset},
                                      {Py_tp_members, bound_members},
                                      {Py_tp_repr, reinterpret_cast<void*>(Bound_Repr)},
                                      {Py_tp_dealloc, reinterpret_cast<void*>(Bound_Dealloc)},
                                      {Py_tp_traverse, reinterpret_cast<void*>(Bound_Traverse)},
                                      {Py_tp_clear, reinterpret_cast<void*>(Bound_Clear)},
                                      {0, nullptr}};
  // The collection flag goes together with the traverse and clear slots and with the GC allocation
  // and freeing functions used above. Changing one of them means changing all.
  static PyType_Spec bound_spec = {
      "morvek.Member", sizeof(Bound_Member), 0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL, bound_slots};
  property_type = Make_Type(property_spec);
  method_type = Make_Type(method_spec);
  bound_type = Make_Type(bound_spec);
  // add_object takes its own reference, so the globals stay valid even if the name is deleted from
  // the module.
  m.add_object("PropertyDescriptor", reinterpret_cast<PyObject*>(property_type));
  m.add_object("MethodDescriptor", reinterpret_cast<PyObject*>(method_type));
  m.add_object("Member", reinterpret_cast<PyObject*>(bound_type));
}

}  // namespace morvek::python
