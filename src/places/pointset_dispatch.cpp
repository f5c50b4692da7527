// Geocoded_PointSet: by-name members (item is the default member, also reached as ""),
// their descriptions and registration as "Morvek.Geocoded_PointSet".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/set_members.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"

namespace morvek {
namespace {

using detail::Optional;

// Makes Geocoded_PointSet usable by member name, through one table that Invoke and Describe share.
// Members common to sets come from a helper, and the ones particular to points are added after it.
const detail::Class_Registration<Geocoded_PointSet> registration("Morvek.Geocoded_PointSet");

const detail::Member_Table<Geocoded_PointSet>& Members() {
  using S = Geocoded_PointSet;
  static const auto table = [] {
    detail::Member_Table<S> t;
    detail::Add_Set_Members(t, "point");
    // The item is declared as a Geocoded_Point, so another kind of object is refused before Add
    // runs. The lambda names the parameters to convert to; key, before and after may be left out.
    t.Method(
        "Add",
        [](S& s, std::shared_ptr<Geocoded_Point> point, std::string key, const Variant& before,
           const Variant& after) { s.Add(point, key, before, after); },
        {{"item", "Geocoded_Point"}, Optional("key"), Optional("before"), Optional("after")},
        "Adds a Geocoded_Point at the end, or before or after a member (457 for a key in "
        "use, 5 for both before and after)");
    // The result is True even when no member had changed; a failure is raised as an error, not
    // returned as False.
    t.Method("Save", &S::Save, "Saves every member in order; True");
    // The new points are gathered in a separate collection, which then replaces the set's members.
    t.Method("Load_from_Recordset", &S::Load_from_Recordset, {"rsLoad"},
             "Adds one new point per remaining row of an open recordset");
    t.Property("XML", &S::XML, "The GEOCODED_POINTSET element with its points");
    return t;
  }();
  return table;
}

}  // namespace

Variant Geocoded_PointSet::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_PointSet::Describe() const { return Members().Describe(); }

}  // namespace morvek
