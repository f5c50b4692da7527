// morvek.Object, morvek.Set and the Python class of each library class (object_types.hpp).

#include "object_types.hpp"

#include <structmember.h>  // after Python.h

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "member_entry.hpp"
#include "morvek/collection.hpp"
#include "python_object.hpp"

namespace morvek::python {
namespace {

// Null until Make_Base_Types runs; Unwrap tests for that, and Class_For and Make_Class hand this
// pointer on as it is.
PyTypeObject* object_type = nullptr;
PyTypeObject* set_type = nullptr;

// All of these are used with the GIL held. Never destroyed (the interpreter may still
// free objects after static destructors would have run).
auto& Wrappers() {
  // Keyed by the library object's address, with a borrowed wrapper as the value. A wrapper shares
  // ownership of its object, so the address cannot be reused while the entry stands, and
  // Wrapper_Dealloc removes the entry.
  static auto* wrappers = new std::unordered_map<const Object*, PyObject*>;
  return *wrappers;
}
auto& Infos() {
  // Holds only the base types and the classes from Make_Class; a Python subclass has no entry and
  // is resolved by Info_Of through its bases.
  static auto* infos = new std::unordered_map<PyTypeObject*, Class_Info*>;
  return *infos;
}
// The C++ type alone is not enough: Python_Class_Name gives one type, Control, three Python names
// according to its members, so the address of the member list is part of the key.
struct Class_Key {
  const std::type_info* type;
  const Member_List* members;
  bool operator==(const Class_Key&) const = default;
};
struct Class_Key_Hash {
  std::size_t operator()(const Class_Key& k) const noexcept {
    return std::hash<const void*>{}(k.type) * 31 + std::hash<const void*>{}(k.members);
  }
};
auto& Classes() {
  static auto* classes = new std::unordered_map<Class_Key, PyTypeObject*, Class_Key_Hash>;
  return *classes;
}

// Unchecked cast: the caller must already know that the object is a morvek.Object, as the slots do
// and as Unwrap tests.
Wrapper* As_Wrapper(PyObject* p) { return reinterpret_cast<Wrapper*>(p); }

std::string Demangled(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter. If it fails, the mangled
  // name is returned instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 ? demangled.get() : type.name();
}

// --- The wrapper's slots --------------------------------------------------------------------

// The Python objects that a collection holds only through itself (no other holder shares
// the collection or the member), which are therefore this wrapper's to show the collector.
int Visit_Held(const Object& object, visitproc visit, void* arg, int depth);

// Shows the collector what one member holds. A reference must be reported only if nobody else owns
// it: the collector subtracts each reported reference, and one that a live holder shares could
// make a reachable object look like garbage. Leaving one out merely keeps the object alive.
int Visit_Value(const Variant& value, visitproc visit, void* arg, int depth) {
  if (value.Type() == Variant_Type::Object) {
    // To_Object gives a copy of the reference: held by the member alone, it counts 2 here.
    const Object_Ref ref = value.To_Object();
    const std::shared_ptr<Object>& held = ref.Shared();
    // A further holder elsewhere would make the count 3, and the member is then passed over.
    if (held == nullptr || held.use_count() != 2) return 0;
    if (auto* python = dynamic_cast<const Python_Object*>(held.get())) {
      PyObject* target = python->Borrowed();
      Py_VISIT(target);
      return 0;
    }
    return Visit_Held(*held, visit, arg, depth + 1);
  }
  // Arrays nest through Variants, so depth bounds this recursion as it does for collections; what
  // lies deeper stays unreported.
  if (value.Type() == Variant_Type::Array && depth < Max_Nesting) {
    const Variant_Array& a = value.As_Array();
    // The 64-bit counters let the loop step past an upper bound equal to the largest 32-bit value
    // without overflow.
    for (std::int64_t i = a.Lower_Bound(1); i <= a.Upper_Bound(1); ++i)
      for (std::int64_t j = a.Lower_Bound(2); j <= a.Upper_Bound(2); ++j)
        if (int r = Visit_Value(a.At(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)),
                                visit, arg, depth + 1))
          return r;
  }
  return 0;
}

// Objects other than collections report nothing. The depth limit also ends the walk where
// collections contain one another.
int Visit_Held(const Object& object, visitproc visit, void* arg, int depth) {
  const auto* collection = dynamic_cast<const Collection*>(&object);
  if (collection == nullptr || depth >= Max_Nesting) return 0;
  const std::int32_t count = collection->Count();
  // Item counts from 1, so a collection of three members is read at 1, 2 and 3. A nonzero result
  // from the visitor stops the walk and is passed up unchanged.
  for (std::int32_t i = 1; i <= count; ++i)
    if (int r = Visit_Value(collection->Item(Variant(i)), visit, arg, depth)) return r;
  return 0;
}

int Wrapper_Traverse(PyObject* self, visitproc visit, void* arg) {
  Wrapper* w = As_Wrapper(self);
  // Instances of heap types own a reference to their type, so the type must be visited too, or
  // cycles through the class could not be collected.
  Py_VISIT(Py_TYPE(self));
  Py_VISIT(w->dict);
  // With a use count of 1 this wrapper is the sole owner. If library code also holds the
  // collection, its members are reachable from there and must not be reported as the wrapper's.
  if (w->collection && w->object.use_count() == 1) {
    // A C++ exception must not leave a slot that the interpreter calls from C.
    try {
      return Visit_Held(*w->object, visit, arg, 0);
    } catch (...) {
      return 0;  // a member that cannot be read is not shown
    }
  }
  return 0;
}

int Wrapper_Clear(PyObject* self) {
  Wrapper* w = As_Wrapper(self);
  Py_CLEAR(w->dict);
  // Garbage: the collection is held by nothing but this unreachable wrapper. Emptying it
  // (into a fresh one first, so that what its members' release sets off finds it whole)
  // drops the Python objects it held, which ends the cycle.
  if (w->collection && w->object.use_count() == 1) {
    // The flag is set in Wrap only for the exact type Collection, which makes this cast valid. The
    // object pointer itself is not reset, so the wrapper still has a library object until
    // Wrapper_Dealloc.
    auto* collection = static_cast<Collection*>(w->object.get());
    *collection = Collection();
  }
  return 0;
}

void Wrapper_Dealloc(PyObject* self) {
  // Untracked first, so that a collection set off by the releases below does not traverse a
  // half-dismantled wrapper.
  PyObject_GC_UnTrack(self);
  Wrapper* w = As_Wrapper(self);
  if (w->weaklist != nullptr) PyObject_ClearWeakRefs(self);
  auto& wrappers = Wrappers();
  auto found = wrappers.find(w->object.get());
  // Erased before the dict and the library object are released: both can run Python code, and a
  // call to Wrap from there must not find this dying wrapper.
  if (found != wrappers.end() && found->second == self) wrappers.erase(found);
  Py_CLEAR(w->dict);
  {
    // The library object may end here and release Python objects it held.
    std::shared_ptr<Object> object = std::move(w->object);
    // The wrapper's memory comes from tp_alloc and the pointer was built with placement new, so
    // its destructor has to be called by hand.
    w->object.~shared_ptr();
  }
  // The type is read before the memory is freed, then loses the reference that tp_alloc took for
  // this instance.
  PyTypeObject* type = Py_TYPE(self);
  type->tp_free(self);
  Py_DECREF(type);
}

// False also for a name that is not a string, so callers test PyUnicode_Check separately. The
// length test keeps the character read within bounds for an empty name.
bool Is_Python_Name(PyObject* name) {
  return PyUnicode_Check(name) && PyUnicode_GET_LENGTH(name) > 0 &&
         PyUnicode_READ_CHAR(name, 0) == '_';
}

// Resolves a name to the description's own spelling, which is the key of info.entries. A null
// result has two meanings: with *described null the member is not described; with *described set
// it is described but has no entry, and the caller can still use the description's spelling.
const Member_Entry* Entry_Named(const Class_Info& info, const Object& object, std::string_view name,
                                const Member_Info** described) {
  *described = object.Describe().Find(name);
  if (*described == nullptr) return nullptr;
  auto found = info.entries.find((*described)->name);
  return found == info.entries.end() ? nullptr : found->second;
}

// Attributes: the descriptors first (no failed lookup on the way), then the instance's
// own attributes, then members by name in any letter case.
PyObject* Wrapper_Getattro(PyObject* self, PyObject* name) {
  PyTypeObject* type = Py_TYPE(self);
  // _PyType_Lookup returns a borrowed reference and sets no error when the name is absent.
  PyObject* in_type = _PyType_Lookup(type, name);
  if (in_type != nullptr) {
    descrgetfunc get = Py_TYPE(in_type)->tp_descr_get;
    // Methods and plain class attributes are not data descriptors, so the generic lookup handles
    // them and lets an instance attribute of the same name win.
    if (get == nullptr || Py_TYPE(in_type)->tp_descr_set == nullptr)
      return PyObject_GenericGetAttr(self, name);
    // A data descriptor (a described property): it wins over the instance's attributes.
    Py_INCREF(in_type);
    PyObject* value = get(in_type, self, reinterpret_cast<PyObject*>(type));
    Py_DECREF(in_type);
    return value;
  }
  Wrapper* w = As_Wrapper(self);
  if (w->dict != nullptr) {
    PyObject* value = PyDict_GetItemWithError(w->dict, name);
    if (value != nullptr) {
      Py_INCREF(value);
      return value;
    }
    // A null value means either a missing key or a failed lookup; only a missing key may go on to
    // the library member.
    if (PyErr_Occurred()) return nullptr;
  }
  // Names with a leading underscore do not reach the library, so Python's own probing for special
  // names ends in an ordinary AttributeError.
  if (!PyUnicode_Check(name) || Is_Python_Name(name)) return PyObject_GenericGetAttr(self, name);
  const Class_Info& info = Info_Of(type);
  // Declared outside the try block because the handler builds its message from it; it is still
  // empty if Text_Of itself throws.
  std::string text;
  try {
    text = Text_Of(name, "an attribute name");
    const Member_Info* described = nullptr;
    const Member_Entry* entry = Entry_Named(info, *w->object, text, &described);
    return Get_Member(
               *w->object, info, entry,
               described != nullptr ? std::string_view(described->name) : std::string_view(text))
        .release()
        .ptr();
  } catch (...) {
    Translate_Current_Exception([&] { return info.name + "." + text; }, false,
                                info.name + "." + text);
    return nullptr;
  }
}

// Unlike reading, assignment of a name without a leading underscore does not fall back to the
// instance's dict: it goes to a data descriptor or to Put_Member. An undescribed name is thus the
// library's to accept or refuse.
int Wrapper_Setattro(PyObject* self, PyObject* name, PyObject* value) {
  if (!PyUnicode_Check(name) || Is_Python_Name(name))
    return PyObject_GenericSetAttr(self, name, value);
  PyTypeObject* type = Py_TYPE(self);
  PyObject* in_type = _PyType_Lookup(type, name);
  // Deletion arrives here as a null value and is passed to the descriptor as such; the check
  // further down covers names without a data descriptor.
  if (in_type != nullptr && Py_TYPE(in_type)->tp_descr_set != nullptr)
    return Py_TYPE(in_type)->tp_descr_set(in_type, self, value);
  const Class_Info& info = Info_Of(type);
  std::string text;
  try {
    text = Text_Of(name, "an attribute name");
    if (value == nullptr) {
      PyErr_Format(PyExc_AttributeError, "the member %s.%s cannot be deleted", info.name.c_str(),
                   text.c_str());
      return -1;
    }
    Put_Member(*As_Wrapper(self)->object, info, text, value);
    return 0;
  } catch (...) {
    Translate_Current_Exception([&] { return info.name + "." + text; }, false,
                                info.name + "." + text);
    return -1;
  }
}

// Prints the address of the library object, not that of the wrapper.
PyObject* Wrapper_Repr(PyObject* self) {
  return PyUnicode_FromFormat("<%s object at %p>", Info_Of(Py_TYPE(self)).name.c_str(),
                              static_cast<void*>(As_Wrapper(self)->object.get()));
}

// morvek.GPS_Reading(Latitude=35.7, Longitude=-78.6): a new object of the class by its
// name, with properties set from the keywords.
PyObject* Wrapper_New(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  const Class_Info& info = Info_Of(type);
  if (PyTuple_GET_SIZE(args) != 0) {
    PyErr_Format(PyExc_TypeError,
                 "%s() takes properties as keyword arguments only, e.g. %s(Name=\"home\")",
                 info.name.c_str(), info.name.c_str());
    return nullptr;
  }
  try {
    // Only the entries for Object and Set have no member list; they name no creatable library
    // class.
    if (info.members == nullptr) {
      PyErr_SetString(PyExc_TypeError,
                      "morvek.Object is the class of every library object; create one with "
                      "morvek.create(\"Morvek.Class_Name\") or its class");
      return nullptr;
    }
    // The instance comes from Wrap, not from an allocation of the type passed in, so its class is
    // the one Class_For picks.
    py::object created = Wrap(Create_Object("Morvek." + info.name).Shared());
    if (kwargs != nullptr) {
      PyObject *key, *value;
      Py_ssize_t pos = 0;
      // Keywords are assigned in the order written, Latitude before Longitude in the example
      // above, through Wrapper_Setattro, so names follow the same rules as ordinary assignment.
      // The first failure drops the new object and leaves its Python error set.
      while (PyDict_Next(kwargs, &pos, &key, &value))
        if (PyObject_SetAttr(created.ptr(), key, value) != 0) return nullptr;
    }
    return created.release().ptr();
  } catch (...) {
    Translate_Current_Exception([&] { return info.name + "()"; });
    return nullptr;
  }
}

// The generic getter creates the dict on first access, which is why w->dict may be null elsewhere.
PyGetSetDef wrapper_getset[] = {
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

// PyType_FromSpec reads these two specially named members to set the type's dict and weak
// reference offsets; without them Python would not know of the fields in Wrapper.
PyMemberDef wrapper_members[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(Wrapper, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(Wrapper, weaklist), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr}};

void Make_Base_Types(py::module_& m) {
  static PyType_Slot object_slots[] = {
      {Py_tp_doc,
       const_cast<char*>("A library object: its attributes are its members by name (letter case "
                         "ignored), each described (dir(), help()).")},
      {Py_tp_dealloc, reinterpret_cast<void*>(Wrapper_Dealloc)},
      {Py_tp_traverse, reinterpret_cast<void*>(Wrapper_Traverse)},
      {Py_tp_clear, reinterpret_cast<void*>(Wrapper_Clear)},
      {Py_tp_getattro, reinterpret_cast<void*>(Wrapper_Getattro)},
      {Py_tp_setattro, reinterpret_cast<void*>(Wrapper_Setattro)},
      {Py_tp_repr, reinterpret_cast<void*>(Wrapper_Repr)},
      {Py_tp_new, reinterpret_cast<void*>(Wrapper_New)},
      {Py_tp_getset, wrapper_getset},
      {Py_tp_members, wrapper_members},
      {0, nullptr}};
  static PyType_Spec object_spec = {"morvek.Object", sizeof(Wrapper), 0,
                                    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
                                    object_slots};
  PyObject* base = PyType_FromSpec(&object_spec);
  if (base == nullptr) throw py::error_already_set();
  object_type = reinterpret_cast<PyTypeObject*>(base);

  static std::vector<PyType_Slot> set_slots = Set_Protocol_Slots();
  // A type that declares Py_TPFLAGS_HAVE_GC itself does not inherit these two slots from its base,
  // so they are named again.
  set_slots.push_back({Py_tp_traverse, reinterpret_cast<void*>(Wrapper_Traverse)});
  set_slots.push_back({Py_tp_clear, reinterpret_cast<void*>(Wrapper_Clear)});
  set_slots.push_back(
      {Py_tp_doc,
       const_cast<char*>("A set or collection of library objects: a sequence from 0 (s[0], "
                         "s[-1], s[1:3]), looked up by key (s[\"key\"], \"key\" in s), iterated "
                         "in order; bool(s) is len(s) > 0. Its own Item(1) counts from 1.")});
  // The terminator must be the last entry added, and set_spec must take data() only afterwards,
  // since a further push_back could move the storage.
  set_slots.push_back({0, nullptr});
  static PyType_Spec set_spec = {"morvek.Set", sizeof(Wrapper), 0,
                                 Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
                                 set_slots.data()};
  PyObject* bases = PyTuple_Pack(1, base);
  PyObject* set = PyType_FromSpecWithBases(&set_spec, bases);
  Py_DECREF(bases);
  if (set == nullptr) throw py::error_already_set();
  set_type = reinterpret_cast<PyTypeObject*>(set);

  // The member list is left unset here; Wrapper_New recognises the two base types by that.
  auto* base_info = new Class_Info;
  base_info->name = "Object";
  Infos()[object_type] = base_info;
  auto* set_info = new Class_Info(*base_info);
  set_info->name = "Set";
  Infos()[set_type] = set_info;
  // add_object takes a reference of its own, so the one from creation remains with object_type and
  // set_type and keeps both types alive.
  m.add_object("Object", base);
  m.add_object("Set", set);
}

// Needs a class with a member list, which Make_Class sets before calling. Members without a name
// are left out, and one without a description is listed by name alone.
std::string Class_Doc(const Class_Info& info) {
  std::string doc = "Morvek." + info.name + ", a library class: morvek." + info.name +
                    "(Property=value, ...) or morvek.create(\"Morvek." + info.name +
                    "\") makes one (where the library creates it by name).\n\nMembers:";
  for (const Member_Info& member : *info.members)
    if (!member.name.empty())
      doc += "\n  " + member.name + (member.description.empty() ? "" : ": " + member.description);
  return doc;
}

// Builds the class as a Python class statement would, by calling type(name, bases, namespace). The
// descriptors must exist before the class, as they go into its namespace, so their owner is filled
// in afterwards.
PyTypeObject* Make_Class(const Object& object) {
  auto* info = new Class_Info;  // lives for the process, as its class does
  info->name = Python_Class_Name(object);
  // Only the address is kept, so the description must outlive the class, that is, last for the
  // process.
  info->members = &object.Describe();
  const Member_List& members = *info->members;
  // Sets are recognised by their members, not by C++ type. A class with Count and Item but no
  // NewEnum is still a set, with index_base 0; with NewEnum it gets 1.
  info->is_set = members.Find("Count") != nullptr && members.Find("Item") != nullptr;
  info->enumerates = members.Find("NewEnum") != nullptr;
  info->index_base = info->enumerates ? 1 : 0;
  info->keeps_null = info->name == "Collection" || info->name == "Enumerator";
  py::dict namespace_dict;
  Add_Member_Descriptors(*info, namespace_dict);
  // Empty slots add no fields, so instances keep the layout of Wrapper that Wrap fills in.
  namespace_dict["__slots__"] = py::tuple();
  namespace_dict["__module__"] = "morvek";
  namespace_dict["__qualname__"] = info->name;
  namespace_dict["__doc__"] = Class_Doc(*info);
  py::object base = py::reinterpret_borrow<py::object>(
      reinterpret_cast<PyObject*>(info->is_set ? set_type : object_type));
  py::tuple bases = py::make_tuple(base);
  const Python_Types& types = Types();
  if (types.mixins) {
    py::object mixin = types.mixins.attr("get")(info->name);
    // The mixin stands before the base so that its methods come first in the lookup order and
    // override those of Object or Set.
    if (!mixin.is_none()) bases = py::make_tuple(mixin, base);
  }
  py::object made = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      info->name, bases, namespace_dict);
  auto* type = reinterpret_cast<PyTypeObject*>(made.release().ptr());  // kept for the process
  Set_Descriptor_Owner(*info, type);
  Infos()[type] = info;
  return type;
}

}  // namespace

std::string Python_Class_Name(const Object& object) {
  std::string name = Demangled(typeid(object));
  // The dynamic type is used, and the namespace is cut off at the last "::": for "a::b::Name" that
  // is found at 4, and substr(6) leaves "Name".
  const std::size_t colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  if (name == "Xml_Document") return "XML_Document";
  if (name == "Xml_Node") return "XML_Node";
  if (name == "Recordset_Fields") return "Fields";
  if (name == "Recordset_Field") return "Field";
  if (name == "Control") {
    const Member_List& members = object.Describe();
    // The order decides: a control that describes both Click and Text is a Button.
    if (members.Find("Click") != nullptr) return "Button";
    if (members.Find("Text") != nullptr) return "Text_Box";
    return "Label";
  }
  return name;
}

// Walks up the bases, so a Python subclass of a library class gets that class's info. A type with
// no registered base falls back to the info of Object.
const Class_Info& Info_Of(PyTypeObject* type) {
  auto& infos = Infos();
  for (PyTypeObject* t = type; t != nullptr; t = t->tp_base) {
    auto found = infos.find(t);
    if (found != infos.end()) return *found->second;
  }
  return *infos.at(object_type);
}

PyTypeObject* Class_For(const Object& object) {
  const Member_List& members = object.Describe();
  if (members.Size() == 0) return object_type;  // an object that does not describe itself
  const Class_Key key{&typeid(object), &members};
  auto& classes = Classes();
  auto found = classes.find(key);
  if (found != classes.end()) return found->second;
  // Stored only once Make_Class has succeeded, so after a failure the next call tries again.
  PyTypeObject* type = Make_Class(object);
  classes.emplace(key, type);
  return type;
}

// Returns a borrowed pointer, valid while the wrapper lives, or null for anything that is not a
// library object.
Object* Unwrap(PyObject* value) noexcept {
  if (object_type == nullptr || !PyObject_TypeCheck(value, object_type)) return nullptr;
  return As_Wrapper(value)->object.get();
}

Object& Require_Object(py::handle value, const char* what) {
  if (Object* object = Unwrap(value.ptr())) return *object;
  PyErr_Format(PyExc_TypeError, "%s must be a library object (morvek.Object), not %s", what,
               Py_TYPE(value.ptr())->tp_name);
  // The Python error is already set; the exception only carries control out to the caller's
  // handler.
  throw Python_Error_Pending{};
}

// Gives the same wrapper for the same object as long as that wrapper lives, so identity tests with
// "is" work in Python. Null becomes None, and a Python object that the library was holding comes
// back as itself.
py::object Wrap(const std::shared_ptr<Object>& object) {
  if (object == nullptr) return py::none();
  if (typeid(*object) == typeid(Python_Object))
    return static_cast<const Python_Object&>(*object).Target();
  auto& wrappers = Wrappers();
  auto found = wrappers.find(object.get());
  if (found != wrappers.end()) return py::reinterpret_borrow<py::object>(found->second);
  PyTypeObject* type = Class_For(*object);
  PyObject* self = type->tp_alloc(type, 0);
  if (self == nullptr) throw py::error_already_set();
  Wrapper* w = As_Wrapper(self);
  // tp_alloc returns zeroed raw memory, in which no shared_ptr has been constructed yet; plain
  // assignment would act on an object that does not exist.
  new (&w->object) std::shared_ptr<Object>(object);
  w->dict = nullptr;
  w->weaklist = nullptr;
  // The exact type is compared, not a base: Wrapper_Clear assigns a plain Collection, which would
  // not suit a derived class.
  w->collection = typeid(*object) == typeid(Collection);
  wrappers.emplace(object.get(), self);
  return py::reinterpret_steal<py::object>(self);
}

void Bind_Object_Types(py::module_& m) {
  // The descriptors and base types are set up here, before any class is made; library classes
  // follow on demand through Class_For.
  Bind_Member_Descriptors(m);
  Make_Base_Types(m);
  m.def(
      "_class_of",
      [](py::handle object) {
        return py::reinterpret_borrow<py::object>(
            reinterpret_cast<PyObject*>(Class_For(Require_Object(object, "object"))));
      },
      py::arg("object"), "The Python class of a library object (made on first use).");
}

}  // namespace morvek::python
