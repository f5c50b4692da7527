// Geocoded_PointSet: by-name members (item is the default member, also reached as "")
// and registration as "Morvek.Geocoded_PointSet".

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"

namespace morvek {
namespace {

using detail::Arg;
using detail::Arg_Missing;
using detail::Put_Value;
using detail::Require_Args;

// Lets a host use a point set through member names, with one table entry per name. Invoke passes
// the call to the table, whose lambdas unpack the arguments and forward to the set. Two members
// answer to two names each by sharing one lambda, so the aliases cannot drift apart.
const detail::Class_Registration<Geocoded_PointSet> registration("Morvek.Geocoded_PointSet");

detail::Member_Table<Geocoded_PointSet> Build_Table() {
  detail::Member_Table<Geocoded_PointSet> t;
  t.Get("Name", 0, [](Geocoded_PointSet& s, Args&) { return Variant(s.Name()); });
  t.Put("Name", 1, [](Geocoded_PointSet& s, Args& a) {
    s.Set_Name(Put_Value(a).To_String());
    return Variant();
  });
  auto item = [](Geocoded_PointSet& s, Args& a) {
    Require_Args(a, 1);
    return Variant(Object_Ref(s.Item(a[0])));
  };
  t.Method("item", 1, item).Method("", 1, item);
  t.Method("Count", 0, [](Geocoded_PointSet& s, Args&) { return Variant(s.Count()); });
  // This also deletes the members' stored rows, whereas Remove below only takes one member out of
  // the set.
  t.Method("Delete", 0, [](Geocoded_PointSet& s, Args&) {
    s.Delete();
    return Variant();
  });
  t.Method("Remove", 1, [](Geocoded_PointSet& s, Args& a) {
    Require_Args(a, 1);
    s.Remove(a[0]);
    return Variant();
  });
  auto new_enum = [](Geocoded_PointSet& s, Args&) { return Variant(s.NewEnum()); };
  t.Method("NewEnum", 0, new_enum).Method("_NewEnum", 0, new_enum);
  t.Method("Add", 4, [](Geocoded_PointSet& s, Args& a) {
    Require_Args(a, 1);
    // Only a real Geocoded_Point or Nothing passes, because the set hands its members out as that
    // type. This runs before the key is converted, so a bad point is reported first.
    auto point = detail::Typed_Object_Argument<Geocoded_Point>(a[0]);
    // A key left off becomes the empty text, which Add files as no key.
    const std::string key = Arg_Missing(a, 1) ? std::string() : a[1].To_String();
    // With Add(point) alone there is only slot 0, so a[2] would be out of range; Arg copes with
    // absent slots, and the collection receives whatever it yields.
    const Variant before = Arg(a, 2);
    const Variant after = Arg(a, 3);
    s.Add(point, key, before, after);
    return Variant();
  });
  t.Method("Save", 0, [](Geocoded_PointSet& s, Args&) { return Variant(s.Save()); });
  t.Method("Load_from_Recordset", 1, [](Geocoded_PointSet& s, Args& a) {
    Require_Args(a, 1);
    s.Load_from_Recordset(detail::Object_Argument(a[0]));
    return Variant();
  });
  t.Get("XML", 0, [](Geocoded_PointSet& s, Args&) { return Variant(s.XML()); });
  return t;
}

}  // namespace

Variant Geocoded_PointSet::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  // One table serves all sets; the lambdas receive the set on each call.
  static const detail::Member_Table<Geocoded_PointSet> table = Build_Table();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
