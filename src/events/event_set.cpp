// Geocoded_EventSet: its members, saving and deleting them as a whole, its XML and its
// by-name members. Loaders are in event_set_loaders.cpp, statistics in
// event_statistics.cpp.

#include "common/class_registration.hpp"
#include "morvek/geocoded_eventset.hpp"

#include <utility>

#include "common/member_table.hpp"
#include "common/set_members.hpp"
#include "events/event_set_members.hpp"
#include "morvek/error.hpp"

namespace morvek {
namespace {

// A namespace-scope object, so its constructor runs during static initialization, before any
// caller has made a set.
const detail::Class_Registration<Geocoded_EventSet> registration("Morvek.Geocoded_EventSet");

// The item of an Add by name: an event or Nothing; other objects do not fit.
std::shared_ptr<Geocoded_Event> Event_Argument(const Variant& item) {
  // Nothing is tested before the cast because As also gives null for an object of another class.
  // Without that order, a Nothing item would raise Type mismatch instead of coming back as a null
  // event.
  Object_Ref ref = item.To_Object();
  if (ref.Is_Nothing()) return nullptr;
  auto event = ref.As<Geocoded_Event>();
  if (!event) Raise(error_number::Type_Mismatch);
  return event;
}

}  // namespace

// The name goes with the members, and since the loaders call this, a set that is loaded again
// loses its name too.
void Geocoded_EventSet::Reset() noexcept {
  members_.Clear();
  name_.clear();
}

// The result shares ownership with the set, so changes made through it show in the member itself.
std::shared_ptr<Geocoded_Event> Geocoded_EventSet::Item(const Variant& index) const {
  const Variant& member = members_.Item(index);
  return member.To_Object().As<Geocoded_Event>();
}

void Geocoded_EventSet::Add(std::shared_ptr<Geocoded_Event> event, const Variant& key,
                            const Variant& before, const Variant& after) {
  members_.Add(Variant(Object_Ref(std::move(event))), key, before, after);
}

void Geocoded_EventSet::Remove(const Variant& index) { members_.Remove(index); }

// An exception from one member ends the loop: the members after it are not saved, and the caller
// gets the exception instead of True.
bool Geocoded_EventSet::Save() {
  for (const Variant& member : members_) detail::Event_Of(member).Save();
  return true;
}

void Geocoded_EventSet::Delete() {
  // The count is a 16-bit quantity: a larger set fails before anything is deleted.
  if (members_.Count() > 32767) Raise(error_number::Overflow);
  // Going from the last position down keeps the remaining positions valid, as each removal takes
  // the current last member. A member leaves the set only after its own Delete has returned: with
  // three members and a failure at position 2, member 3 is gone while 1 and 2 are still in the
  // set.
  for (std::int32_t position = members_.Count(); position >= 1; --position) {
    Variant index(position);
    Variant member = members_.Item(index);  // a holder of its own while it is deleted
    detail::Event_Of(member).Delete();
    members_.Remove(index);
  }
}

// Events appear in member order; an empty set gives just the opening and closing tags. The set's
// name is not written.
std::string Geocoded_EventSet::XML() const {
  std::string out = "<GEOCODED_EVENTSET>";
  for (const Variant& member : members_) out += detail::Event_Of(member).XML();
  out += "</GEOCODED_EVENTSET>";
  return out;
}

namespace {

// The table is built once, on the first call, and then shared by Invoke and Describe for every
// set. Initialization of a local static is thread-safe, so concurrent first calls build it only
// once.
const detail::Member_Table<Geocoded_EventSet>& Members() {
  using S = Geocoded_EventSet;
  using detail::Optional;
  static const auto table = [] {
    detail::Member_Table<S> t;
    detail::Add_Set_Members(t, "event");
    // A lambda stands in for the method because the caller's item is a Variant, which
    // Event_Argument must check and turn into an event pointer first.
    t.Method(
        "Add",
        [](S& s, const Variant& item, const Variant& key, const Variant& before,
           const Variant& after) { s.Add(Event_Argument(item), key, before, after); },
        {{"item", "Geocoded_Event"}, Optional("key"), Optional("before"), Optional("after")},
        "Adds a Geocoded_Event at the end, or before or after a member (457 for a key in "
        "use, 5 for both before and after)");
    t.Property("Count_by_Observer", &S::Count_by_Observer,
               "A 2-D array (0..1, 0..n-1): (0, i) an observer, (1, i) its number of events "
               "(6 beyond 32767 observers)");
    t.Property("Count_by_Event_Type", &S::Count_by_Event_Type,
               "A 2-D array (0..1, 0..n-1): (0, i) an event type, (1, i) its number of "
               "events (6 beyond 32767 types)");
    t.Property("Unique_Observers", &S::Unique_Observers,
               "A new Collection of the observers, each once, keyed by itself");
    t.Property("Unique_Event_Types", &S::Unique_Event_Types,
               "A new Collection of the event types, each once, keyed by itself");
    t.Method("Save", &S::Save, "Saves every member in order; True");
    // An Id without a row still returns True and leaves the set empty, so callers must look at the
    // count to know whether the event was found.
    t.Method("Load_by_Id", &S::Load_by_Id, {"Id"},
             "Loads the event with this Id, if there is one; True");
    t.Method("Load_All_for_Observer", &S::Load_All_for_Observer, {"Observer"},
             "Loads the events whose observer matches an SQL LIKE pattern (%, _); True");
    t.Method("Load_All_for_Event_Type", &S::Load_All_for_Event_Type, {"event_type_id"},
             "Loads the events of one event type; True");
    // The lambda unwraps each Date_Value to its serial, since the C++ method takes plain doubles.
    t.Method(
        "Load_by_Filter",
        [](S& s, Date_Value start, Date_Value end, const std::string& observer) {
          return s.Load_by_Filter(start.serial, end.serial, observer);
        },
        {"start_date", "end_date", "Observer"},
        "Loads the events whose reading's GMT lies from start_date to end_date (days since "
        "1899-12-30, both included) and whose observer matches a LIKE pattern; True");
    t.Method("Load_from_SQL", &S::Load_from_SQL, {"sql"},
             "Loads one event per row of a query on GEOCODED_EVENTS");
    // Reading starts at the recordset's current row and leaves it at its end. Earlier members are
    // dropped first, because the loader begins with Reset.
    t.Method("Load_from_Recordset", &S::Load_from_Recordset, {"rsLoad"},
             "Adds one new event per remaining row of an open recordset");
    t.Property("XML", &S::XML, "The GEOCODED_EVENTSET element with its events");
    return t;
  }();
  return table;
}

}  // namespace

Variant Geocoded_EventSet::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& Geocoded_EventSet::Describe() const { return Members().Describe(); }

}  // namespace morvek
