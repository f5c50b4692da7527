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
      "add_region",
      "addnew",
      "bearing_to",
      "cancelupdate",
      "check",
      "clear",
      "click",
      "close",
      "connect",
      "contains",
      "copy_to",
      "current_reading",
      "delete",
      "disable",
      "disconnect",
      "distance_to",
      "distance_to_boundary",
      "enable",
      "equals",
      "ete",
      "events",
      "geodesic_azimuth_to",
      "geodesic_destination",
      "geodesic_distance_to",
      "geodesic_final_azimuth_to",
      "geodesic_miles_to",
      "hide_gui",
      "inside",
      "item",
      "load_all_for_event_type",
      "load_all_for_observer",
      "load_by_filter",
      "load_by_id",
      "load_from_geojson",
      "load_from_nmea",
      "load_from_recordset",
      "load_from_sql",
      "load_from_xml",
      "load_from_xmldom",
      "load_geojson",
      "load_regions",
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
      "remove_region",
      "request_close",
      "reset",
      "save",
      "selectsinglenode",
      "set_circle",
      "setproperty",
      "show_gui",
      "unwatch",
      "update",
      "vmg",
      "watch",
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
