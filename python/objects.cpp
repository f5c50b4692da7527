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
#include "member_kinds.hpp"
#include "morvek/collection.hpp"

namespace morvek::python {
namespace {

// A method of one object, read as an attribute and not yet called.
struct Member {
  std::shared_ptr<Object> target;
  std::string name;
  std::optional<Out_Arguments> outs;

  py::object Call(const py::args& python_args) const {
    Args args = To_Args(python_args);
    if (outs && args.size() < outs->first + outs->count) args.resize(outs->first + outs->count);
    Variant result = target->Invoke(name, Invoke_Kind::Method, args);
    if (!outs) return To_Python(result);
    // Out arguments come back after the result, if the method has one.
    py::list values;
    if (!result.Is_Empty()) values.append(To_Python(result));
    for (std::size_t i = 0; i < outs->count; ++i) values.append(To_Python(args[outs->first + i]));
    if (values.size() == 1) return values[0];
    return py::tuple(values);
  }
};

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
  std::string folded = Fold_Name(name);
  // A monitor's events(track) is a Python generator over any iterable of readings (or of
  // geocoded events, each in its observer's stream), checked one by one as it advances.
  if (folded == "events" && Class_Name(self) == "Morvek.Geofence_Monitor")
    return py::module_::import("functools")
        .attr("partial")(py::module_::import("morvek").attr("_monitor_events"), self_handle);
  if (Is_Method_Name(folded)) {
    // Kept in the instance's __dict__, so that the next read of the name finds it there
    // without coming here again (a method of a library object never changes).
    py::object member = py::cast(Member{self.shared_from_this(), name, Out_Arguments_Of(folded)});
    if (PyObject_GenericSetAttr(self_handle.ptr(), py::str(name).ptr(), member.ptr()) != 0)
      throw py::error_already_set();
    return member;
  }
  Args none;
  return To_Python(self.Invoke(name, Invoke_Kind::Get, none));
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
      .def("__repr__", [](const Member& member) {
        return "<method " + member.name + " of " + Class_Name(*member.target) + ">";
      });

  py::class_<Object, std::shared_ptr<Object>>(m, "Object", py::dynamic_attr(),
                                              "A library object; its attributes are its "
                                              "members by name.")
      .def("__getattr__", &Get_Attribute)
      .def("__setattr__", &Set_Attribute)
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
        return Member{self.shared_from_this(), name, Out_Arguments_Of(Fold_Name(name))}.Call(args);
      },
      py::arg("obj"), py::arg("name"), "Calls a member as a method: morvek.call(s, \"Count\").");
}

}  // namespace morvek::python
