#include "member_kinds.hpp"

#include <string>
#include <unordered_set>

namespace morvek::python {

bool Is_Method_Name(std::string_view folded) {
  // The methods of the library's public classes and of the objects they hand out
  // (recordsets, XML nodes, enumerators, the receiver window and its buttons). Count is
  // absent on purpose: it is a method of sets and a property of fields, and reading it
  // runs it either way, so `s.Count` is the number.
  static const std::unordered_set<std::string_view> methods = {
      "add",
      "addnew",
      "bearing_to",
      "cancelupdate",
      "click",
      "close",
      "copy_to",
      "current_reading",
      "delete",
      "disable",
      "distance_to",
      "enable",
      "equals",
      "ete",
      "hide_gui",
      "inside",
      "item",
      "load_all_for_event_type",
      "load_all_for_observer",
      "load_by_filter",
      "load_by_id",
      "load_from_nmea",
      "load_from_recordset",
      "load_from_sql",
      "load_from_xml",
      "load_from_xmldom",
      "loadxml",
      "movefirst",
      "movenext",
      "newenum",
      "next",
      "open",
      "overlaps",
      "relative_motion_components",
      "relative_velocity",
      "remove",
      "request_close",
      "reset",
      "save",
      "selectsinglenode",
      "setproperty",
      "show_gui",
      "update",
      "vmg",
  };
  return methods.contains(folded);
}

std::optional<Out_Arguments> Out_Arguments_Of(std::string_view folded) {
  if (folded == "relative_velocity") return Out_Arguments{1, 2};           // Speed, Direction
  if (folded == "relative_motion_components") return Out_Arguments{1, 2};  // the two rates
  if (folded == "next") return Out_Arguments{0, 1};                        // the next member
  return std::nullopt;
}

}  // namespace morvek::python
