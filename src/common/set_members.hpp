#pragma once
// The members every keyed set of the library answers in the same way (point sets, event
// sets): its name, the default member item, Count, Delete, Remove and enumeration. Each
// set adds its own Add, loaders and XML after them.

#include <string>

#include "common/member_table.hpp"

namespace morvek::detail {

// `noun` names a member in the descriptions ("point", "event").
template <class S>
void Add_Set_Members(Member_Table<S>& t, const std::string& noun) {
  t.Property("Name", &S::Name, &S::Set_Name, "The set's name; not stored, not in the XML");
  t.Method("item", &S::Item, {{"Index", "Variant"}},
           "The member at a position from 1 (9 outside) or with a key, letter case "
           "ignored (5 for an unknown key)");
  t.Alias("", "item");
  t.Value_Method("Count", &S::Count, "The number of members");
  t.Method("Delete", &S::Delete,
           "Deletes every member's row, last first, and empties the set (6 beyond 32767 "
           "members)");
  t.Method("Remove", &S::Remove, {{"Index", "Variant"}},
           "Removes the member at a position or with a key; the " + noun + " is not changed");
  t.Method("NewEnum", &S::NewEnum, "An enumerator of the members in order: Next(item) and Reset");
  t.Alias("_NewEnum", "NewEnum");
}

}  // namespace morvek::detail
