// Geocoded_EventSet: its members, saving and deleting them as a whole, its XML and its
// by-name members. Loaders are in event_set_loaders.cpp, statistics in
// event_statistics.cpp.

#include "common/class_registration.hpp"
#include "morvek/geocoded_eventset.hpp"

#include <utility>

#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "events/event_set_members.hpp"
#include "morvek/error.hpp"

namespace morvek {
namespace {

const detail::Class_Registration<Geocoded_EventSet> registration("Morvek.Geocoded_EventSet");

// The item of an Add by name: an event or Nothing; other objects do not fit.
std::shared_ptr<Geocoded_Event> Event_Argument(const Variant& item) {
  Object_Ref ref = item.To_Object();
  // Nothing becomes a null pointer that Add still stores, so the set can hold a member with no
  // event; Save, Delete and XML raise Object_Not_Set when they reach it.
  if (ref.Is_Nothing()) return nullptr;
  auto event = ref.As<Geocoded_Event>();
  if (!event) Raise(error_number::Type_Mismatch);
  return event;
}

}  // namespace

// Clears only what the set holds in memory; no row is deleted. Load_from_Recordset calls this
// first, while Load_Query calls it only once its joined rows have been read.
void Geocoded_EventSet::Reset() noexcept {
  members_.Clear();
  name_.clear();
}

std::shared_ptr<Geocoded_Event> Geocoded_EventSet::Item(const Variant& index) const {
  const Variant& member = members_.Item(index);
  return member.To_Object().As<Geocoded_Event>();
}

void Geocoded_EventSet::Add(std::shared_ptr<Geocoded_Event> event, const Variant& key,
                            const Variant& before, const Variant& after) {
  members_.Add(Variant(Object_Ref(std::move(event))), key, before, after);
}

void Geocoded_EventSet::Remove(const Variant& index) { members_.Remove(index); }

// The result of each event's own Save, false for an unchanged one, is ignored: true here means
// that the walk reached the end. An error stops it at that event, and the later ones are not
// tried.
bool Geocoded_EventSet::Save() {
  for (const Variant& member : members_) detail::Event_Of(member).Save();
  return true;
}

void Geocoded_EventSet::Delete() {
  // The count is a 16-bit quantity: a larger set fails before anything is deleted.
  if (members_.Count() > 32767) Raise(error_number::Overflow);
  // Walking from the last position down keeps the remaining positions valid: of three members, 3
  // goes first, then 2, then 1. Going upwards, removing 1 would move the old 2 into its place and
  // the next step would miss it.
  for (std::int32_t position = members_.Count(); position >= 1; --position) {
    Variant index(position);
    Variant member = members_.Item(index);  // a holder of its own while it is deleted
    detail::Event_Of(member).Delete();
    // Removed only after its row is deleted, so if Delete raises, this event and those before it
    // are still in the set.
    members_.Remove(index);
  }
}

// The set adds only the outer element; each event escapes its own text. The set's name is not
// written, and an empty set gives just the two tags.
std::string Geocoded_EventSet::XML() const {
  std::string out = "<GEOCODED_EVENTSET>";
  for (const Variant& member : members_) out += detail::Event_Of(member).XML();
  out += "</GEOCODED_EVENTSET>";
  return out;
}

Variant Geocoded_EventSet::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  using detail::Arg;
  using detail::Require_Args;
  using Set = Geocoded_EventSet;
  // Built once, on the first call, and then shared by every set: the lambdas capture no object and
  // receive the set as an argument.
  static const auto table = [] {
    detail::Member_Table<Set> t;
    t.Get("Name", 0, [](Set& s, Args&) { return Variant(s.Name()); });
    t.Put("Name", 1, [](Set& s, Args& a) {
      s.Set_Name(detail::Put_Value(a).To_String());
      return Variant();
    });
    auto item = [](Set& s, Args& a) {
      Require_Args(a, 1);
      return Variant(Object_Ref(s.Item(a[0])));
    };
    // The same lambda is also entered under the empty name, so a call that names no member can
    // fetch an item.
    t.Method("item", 1, item).Method("", 1, item);
    t.Method("Count", 0, [](Set& s, Args&) { return Variant(s.Count()); });
    t.Method("Delete", 0, [](Set& s, Args&) {
      s.Delete();
      return Variant();
    });
    t.Method("Remove", 1, [](Set& s, Args& a) {
      Require_Args(a, 1);
      s.Remove(a[0]);
      return Variant();
    });
    auto new_enum = [](Set& s, Args&) { return Variant(s.NewEnum()); };
    t.Method("NewEnum", 0, new_enum).Method("_NewEnum", 0, new_enum);
    t.Method("Add", 4, [](Set& s, Args& a) {
      // Only the item is demanded; key, before and after are fetched through Arg because the
      // caller may leave them out.
      Require_Args(a, 1);
      s.Add(Event_Argument(a[0]), Arg(a, 1), Arg(a, 2), Arg(a, 3));
      return Variant();
    });
    t.Get("Count_by_Observer", 0, [](Set& s, Args&) { return Variant(s.Count_by_Observer()); });
    t.Get("Count_by_Event_Type", 0, [](Set& s, Args&) { return Variant(s.Count_by_Event_Type()); });
    t.Get("Unique_Observers", 0,
          [](Set& s, Args&) { return Variant(Object_Ref(s.Unique_Observers())); });
    t.Get("Unique_Event_Types", 0,
          [](Set& s, Args&) { return Variant(Object_Ref(s.Unique_Event_Types())); });
    t.Method("Save", 0, [](Set& s, Args&) { return Variant(s.Save()); });
    t.Method("Load_by_Id", 1, [](Set& s, Args& a) {
      Require_Args(a, 1);
      // True even when no row matches; the set is then empty, so callers must look at Count.
      return Variant(s.Load_by_Id(a[0].To_Long()));
    });
    t.Method("Load_All_for_Observer", 1, [](Set& s, Args& a) {
      Require_Args(a, 1);
      // The text is a LIKE pattern, so % and _ in it work as wildcards.
      return Variant(s.Load_All_for_Observer(a[0].To_String()));
    });
    t.Method("Load_All_for_Event_Type", 1, [](Set& s, Args& a) {
      Require_Args(a, 1);
      return Variant(s.Load_All_for_Event_Type(a[0].To_Integer()));
    });
    t.Method("Load_by_Filter", 3, [](Set& s, Args& a) {
      Require_Args(a, 3);
      // Callers pass start, end, observer; Load_by_Filter binds the observer first, as ?1, and the
      // two dates as ?2 and ?3.
      return Variant(s.Load_by_Filter(a[0].To_Date(), a[1].To_Date(), a[2].To_String()));
    });
    t.Method("Load_from_SQL", 1, [](Set& s, Args& a) {
      Require_Args(a, 1);
      s.Load_from_SQL(a[0].To_String());
      return Variant();
    });
    t.Method("Load_from_Recordset", 1, [](Set& s, Args& a) {
      Require_Args(a, 1);
      // Reads from the recordset's current row and leaves it at its end.
      s.Load_from_Recordset(detail::Object_Argument(a[0]));
      return Variant();
    });
    t.Get("XML", 0, [](Set& s, Args&) { return Variant(s.XML()); });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

}  // namespace morvek
