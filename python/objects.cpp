// Module functions that reach library objects by name:
//
//   morvek.create("Morvek.GPS_Reading")     any public class by its name
//   morvek.get(rs, "Fields", "NAME")        a member read as a property, with arguments
//   morvek.call(s, "Count")                 a member called as a method
//
// The objects themselves, their descriptors and sets are in object_types.cpp,
// member_descriptors.cpp and set_protocol.cpp.

#include "member_entry.hpp"

namespace morvek::python {
namespace {

// Gives the call as the user would write it, for error messages: member Fields with the argument
// "NAME" becomes Fields('NAME').
std::string Call_Text(const std::string& name, const py::args& args) {
  std::string text = name + "(";
  for (std::size_t i = 0; i < args.size(); ++i) text += (i > 0 ? ", " : "") + Short_Repr(args[i]);
  return text + ")";
}

Args Args_Of(const py::args& args) {
  Args result;
  result.reserve(args.size());
  for (py::handle a : args) result.push_back(To_Variant(a));
  return result;
}

}  // namespace

// The lambdas report failure in two steps: the Python error is set first, then
// Python_Error_Pending is thrown to unwind without replacing it.
void Bind_Objects(py::module_& m) {
  m.def(
      "create",
      [](py::handle class_name) {
        const std::string name = Text_Of(class_name, "create(class_name)");
        try {
          return Wrap(Create_Object(name).Shared());
        } catch (const Error& e) {
          Set_Python_Error(e, "create(" + Short_Repr(class_name) + ")");
          throw Python_Error_Pending{};
        }
      },
      py::arg("class_name"),
      "Creates a library object by class name, e.g. morvek.create(\"Morvek.GPS_Reading\") "
      "(the same as morvek.GPS_Reading()).");
  m.def(
      "get",
      [](py::handle obj, py::handle name, const py::args& args) {
        Object& self = Require_Object(obj, "get(obj, ...)");
        const std::string member = Text_Of(name, "get(obj, name)");
        // Info_Of is only meaningful for the type of a Wrapper, so this must follow
        // Require_Object, which refuses other objects.
        const Class_Info& info = Info_Of(Py_TYPE(obj.ptr()));
        try {
          // A named variable, because Invoke takes its arguments by non-const reference.
          Args values = Args_Of(args);
          return To_Python(self.Invoke(member, Invoke_Kind::Get, values), info.keeps_null);
        } catch (const Error& e) {
          Set_Python_Error(e, info.name + "." + Call_Text(member, args));
          throw Python_Error_Pending{};
        }
      },
      py::arg("obj"), py::arg("name"),
      "Reads a member as a property, with optional arguments: morvek.get(rs, \"Fields\", "
      "\"NAME\").");
  m.def(
      "call",
      [](py::handle obj, py::handle name, const py::args& args, const py::kwargs& kwargs) {
        Object& self = Require_Object(obj, "call(obj, ...)");
        const std::string member = Text_Of(name, "call(obj, name)");
        const Class_Info& info = Info_Of(Py_TYPE(obj.ptr()));
        // Through the member's description when it has one (out arguments, keywords).
        Member_Entry undescribed;
        // Points at the stand-by entry until a described one is found; the comparison below relies
        // on this address. The entry lives on the stack, so it is valid for this call only.
        const Member_Entry* entry = &undescribed;
        if (const Member_Info* described = self.Describe().Find(member)) {
          // entries is keyed by exact member name, so the lookup takes the description's spelling,
          // not the caller's.
          auto found = info.entries.find(described->name);
          if (found != info.entries.end()) entry = found->second;
        }
        if (entry == &undescribed) {
          undescribed.info.name = member;
          undescribed.qualname = info.name + "." + member;
          undescribed.kind = Member_Entry::Kind::Method;
          undescribed.owner_info = &info;
        }
        // Positional values first, then keyword values, with the keyword names apart in the same
        // order. call(s, "Add", item, key="k") gives flat = {item, "k"}, a positional count of 1
        // and names ("key",). The pointers are borrowed: args and kwargs keep the values alive
        // during the call.
        std::vector<PyObject*> flat;
        for (py::handle a : args) flat.push_back(a.ptr());
        py::list names;
        for (auto item : kwargs) {
          names.append(item.first);
          flat.push_back(item.second.ptr());
        }
        // The temporary tuple of names lives until the end of this full expression, so it outlasts
        // the call.
        PyObject* result = Call_Method(self, *entry, flat.data(), args.size(),
                                       kwargs.empty() ? nullptr : py::tuple(names).ptr());
        if (result == nullptr) throw Python_Error_Pending{};
        return py::reinterpret_steal<py::object>(result);
      },
      py::arg("obj"), py::arg("name"),
      "Calls a member as a method: morvek.call(s, \"Count\"); keywords by the member's "
      "argument names.");
}

}  // namespace morvek::python
