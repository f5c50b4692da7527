// morvek.Object: a library object whose Python attributes are its members by name.
//
//   r = morvek.create("Morvek.GPS_Reading")
//   r.Latitude = 35.5            property let (an object value: property set)
//   r.latitude                   property get; names ignore letter case
//   r.Distance_To(other, 1)      method call; a method read without a call is a callable
//   s[1], s["key"], len(s), for x in s    sets: item, Count, enumeration
//
// Attribute names beginning with "_" are Python's own and never reach the library. The
// same library object comes back as the same Python object while Python holds it.

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "binding.hpp"
#include "morvek/collection.hpp"

namespace morvek::python {
namespace {

// A method of one object, read as an attribute and not yet called. Its description (when
// the object has one) gives its out arguments, returned after the result, and its
// docstring.
struct Member {
  std::shared_ptr<Object> target;
  std::string name;
  const Member_Info* info = nullptr;  // in the target's member list, which outlives it

  py::object Call(const py::args& python_args) const {
    Args args = To_Args(python_args);
    // Out arguments: the described arguments marked out, placeholders made for them.
    std::vector<std::size_t> outs;
    if (info != nullptr)
      for (std::size_t i = 0; i < info->arguments.size(); ++i)
        if (info->arguments[i].out) outs.push_back(i);
    if (!outs.empty() && args.size() <= outs.back()) args.resize(outs.back() + 1);
    Variant result = target->Invoke(name, Invoke_Kind::Method, args);
    if (outs.empty()) return To_Python(result);
    py::list values;
    if (!result.Is_Empty()) values.append(To_Python(result));
    for (std::size_t i : outs) values.append(To_Python(args[i]));
    if (values.size() == 1) return values[0];
    return py::tuple(values);
  }
};

// "Distance_To(A, [theMetric=1]) -> Single\n\nStatute miles to A ..." for a method's
// docstring.
std::string Docstring(const Member_Info& info) {
  std::string text = info.name + "(";
  for (std::size_t i = 0; i < info.arguments.size(); ++i) {
    const Argument_Info& a = info.arguments[i];
    if (i > 0) text += ", ";
    std::string argument = a.out ? "out " + a.name : a.name;
    if (!a.default_text.empty()) argument += "=" + a.default_text;
    text += a.optional ? "[" + argument + "]" : argument;
  }
  text += ")";
  if (!info.type.empty()) text += " -> " + info.type;
  if (!info.description.empty()) text += "\n\n" + info.description;
  return text;
}

// The description of `name` when it is a method to call (not one read as a value).
const Member_Info* Method_To_Call(const Object& self, std::string_view name) {
  const Member_Info* info = self.Describe().Find(name);
  if (info == nullptr || info->kind != Member_Kind::Method || info->reads_as_property)
    return nullptr;
  return info;
}

// "Morvek.GPS_Reading" for morvek::GPS_Reading; other classes by their C++ name.
std::string Class_Name(const Object& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? demangled.get() : mangled;
  const std::string prefix = "morvek::";
  if (name.starts_with(prefix) && name.find("::", prefix.size()) == std::string::npos)
    return "Morvek." + name.substr(prefix.size());
  return name;
}

bool Is_Python_Name(std::string_view name) { return name.starts_with("_"); }

py::object Get_Attribute(py::handle self_handle, const std::string& name) {
  if (Is_Python_Name(name)) throw py::attribute_error(name);
  Object& self = self_handle.cast<Object&>();
  // A monitor's events(track) is a Python generator over any iterable of readings (or of
  // geocoded events, each in its observer's stream), checked one by one as it advances.
  if (Class_Name(self) == "Morvek.Geofence_Monitor" && (name == "events" || name == "Events"))
    return py::module_::import("functools")
        .attr("partial")(py::module_::import("morvek").attr("_monitor_events"), self_handle);
  if (const Member_Info* method = Method_To_Call(self, name)) {
    // Kept in the instance's __dict__, so that the next read of the name finds it there
    // without coming here again (a method of a library object never changes).
    py::object member = py::cast(Member{self.shared_from_this(), name, method});
    if (PyObject_GenericSetAttr(self_handle.ptr(), py::str(name).ptr(), member.ptr()) != 0)
      throw py::error_already_set();
    return member;
  }
  Args none;
  return To_Python(self.Invoke(name, Invoke_Kind::Get, none));
}

// The object's members (events included), beside the names of its Python class.
py::list Directory(py::handle self_handle) {
  Object& self = self_handle.cast<Object&>();
  py::list names = py::module_::import("builtins").attr("dir")(py::type::of(self_handle));
  for (const Member_Info& member : self.Describe())
    if (!member.name.empty()) names.append(py::str(member.name));
  return names;
}

void Set_Attribute(py::handle self, const std::string& name, py::handle value) {
  if (Is_Python_Name(name)) {
    if (PyObject_GenericSetAttr(self.ptr(), py::str(name).ptr(), value.ptr()) != 0)
      throw py::error_already_set();
    return;
  }
  // An object (or None, Nothing) is assigned by reference, anything else by value, as
  // the platform's Set and Let statements do.
  Args args{value.is_none() ? Variant(Object_Ref()) : To_Variant(value)};
  Invoke_Kind kind = args[0].Is_Object() ? Invoke_Kind::Put_Ref : Invoke_Kind::Put;
  self.cast<Object&>().Invoke(name, kind, args);
}

py::object Item(Object& self, py::handle index) {
  Args args{To_Variant(index)};
  return To_Python(self.Invoke("Item", Invoke_Kind::Method, args));
}

std::int32_t Count(Object& self) {
  Args none;
  return self.Invoke("Count", Invoke_Kind::Get, none).To_Long();
}

py::object Members(Object& self) {
  py::list members;
  for (const Variant& v : Enumerate(Object_Ref(self.shared_from_this())))
    members.append(To_Python(v));
  return members;
}

}  // namespace

void Bind_Objects(py::module_& m) {
  py::class_<Member>(m, "Member", "A method of a library object, ready to be called.")
      .def("__call__", &Member::Call)
      .def_property_readonly("__doc__",
                             [](const Member& member) -> py::object {
                               if (member.info == nullptr) return py::none();
                               return py::str(Docstring(*member.info));
                             })
      .def("__repr__", [](const Member& member) {
        return "<method " + member.name + " of " + Class_Name(*member.target) + ">";
      });

  py::class_<Object, std::shared_ptr<Object>>(m, "Object", py::dynamic_attr(),
                                              "A library object; its attributes are its "
                                              "members by name.")
      .def("__getattr__", &Get_Attribute)
      .def("__setattr__", &Set_Attribute)
      .def("__dir__", &Directory)
      .def("__getitem__", &Item, "The set's member at a position (from 1) or with a key.")
      .def("__len__", &Count)
      .def("__iter__", [](Object& self) { return py::iter(Members(self)); })
      .def("__bool__", [](Object&) { return true; })
      .def("__eq__",
           [](Object& self, py::handle other) {
             return py::isinstance<Object>(other) && &other.cast<Object&>() == &self;
           })
      .def("__hash__", [](Object& self) { return std::hash<const Object*>{}(&self); })
      .def("__repr__", [](Object& self) {
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<void*>(&self));
        return "<" + Class_Name(self) + " object at " + address + ">";
      });

  m.def(
      "create",
      [](const std::string& class_name) { return py::cast(Create_Object(class_name).Shared()); },
      py::arg("class_name"),
      "Creates a library object by class name, e.g. morvek.create(\"Morvek.GPS_Reading\").");
  m.def(
      "get",
      [](Object& self, const std::string& name, const py::args& args) {
        Args values = To_Args(args);
        return To_Python(self.Invoke(name, Invoke_Kind::Get, values));
      },
      py::arg("obj"), py::arg("name"),
      "Reads a member as a property, with optional arguments: morvek.get(rs, \"Fields\", "
      "\"NAME\").");
  m.def(
      "call",
      [](Object& self, const std::string& name, const py::args& args) {
        return Member{self.shared_from_this(), name, self.Describe().Find(name)}.Call(args);
      },
      py::arg("obj"), py::arg("name"), "Calls a member as a method: morvek.call(s, \"Count\").");
}

}  // namespace morvek::python
