#pragma once
// morvek::Geocoded_EventSet ("Morvek.Geocoded_EventSet"): an ordered, optionally keyed
// set of Geocoded_Event references with a name, loaded from GEOCODED_EVENTS by
// identifier, observer, event type, time window or the caller's query.
//
// Positions run from 1 to Count; keys are unique text compared without regard to letter
// case; members loaded from the database have no key. The set holds references: the same
// event may be in the set twice, in other sets and with the host; removing it changes
// nothing else. Every load replaces all members and clears Name. A load by identifier,
// observer, event type or time window reads the events and their readings in one query.
// A set belongs to the thread that created it.
//
// By-name members: Name (get/put), item (default member; also ""), Count, Delete,
// Remove(Index), NewEnum, Add(item, key, before, after), Count_by_Observer,
// Count_by_Event_Type, Unique_Observers, Unique_Event_Types (get), Save, Load_by_Id(Id),
// Load_All_for_Observer(Observer), Load_All_for_Event_Type(event_type_id),
// Load_by_Filter(start_date, end_date, Observer), Load_from_SQL(sql),
// Load_from_Recordset(rsLoad), XML (get).

#include <cstdint>
#include <memory>
#include <string>
#include "morvek/export.hpp"

#include "morvek/collection.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class MORVEK_EXPORT Geocoded_EventSet : public Object {
 public:
  Geocoded_EventSet() = default;
  static std::shared_ptr<Geocoded_EventSet> Create() {
    return std::make_shared<Geocoded_EventSet>();
  }

  // A label for the set; stored nowhere and not part of the XML.
  const std::string& Name() const noexcept { return name_; }
  void Set_Name(std::string name) { name_ = std::move(name); }

  // --- Members ---
  std::int32_t Count() const noexcept { return members_.Count(); }
  // The event at a position (a number, 1..Count; else 9) or with a key (text; else 5).
  std::shared_ptr<Geocoded_Event> Item(const Variant& index) const;
  // Adds `event` (not copied) with an optional key (Missing, Empty or "" for none),
  // before or after a member named by position or key. A key in use raises 457, an
  // unknown position or key 9 or 5, both before and after 5; the set is then unchanged.
  void Add(std::shared_ptr<Geocoded_Event> event, const Variant& key = Variant::Missing(),
           const Variant& before = Variant::Missing(), const Variant& after = Variant::Missing());
  // Removes a member (errors as Item); the event itself is not changed or deleted.
  void Remove(const Variant& index);
  // An enumerator object (Next/Reset by name) over the members' events in order.
  Object_Ref NewEnum() const { return members_.NewEnum(); }

  // C++ enumeration over the members' events in position order (nullptr for a member
  // that holds an empty reference), over a snapshot taken by begin(): the loop may Add,
  // Remove, Delete or reload the set.
  class Iterator {
   public:
    explicit Iterator(Collection::Iterator it) : it_(it) {}
    std::shared_ptr<Geocoded_Event> operator*() const {
      return (*it_).Is_Object() ? (*it_).To_Object().As<Geocoded_Event>() : nullptr;
    }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return it_ == other.it_; }
    bool operator!=(const Iterator& other) const { return it_ != other.it_; }

   private:
    Collection::Iterator it_;
  };
  Iterator begin() const { return Iterator(members_.begin()); }
  Iterator end() const noexcept { return Iterator(members_.end()); }

  // --- Storage ---
  // Saves every member's event in order (an event in two members is written once).
  // Stops at the first failure. Returns True.
  bool Save();
  // From the last member to the first: deletes the event's row (its reading's row stays),
  // blanks the event and removes the member. More than 32767 members raise 6 before
  // anything is deleted. Name is kept.
  void Delete();

  // Each loader replaces the members and returns True, also when no row matched.
  bool Load_by_Id(std::int32_t id);
  // Events whose OBSERVER_MONIKER matches `observer` under SQL LIKE ('%' and '_' are
  // wildcards; ASCII letter case ignored), in identifier order. The text is bound as a
  // parameter, never part of the SQL.
  bool Load_All_for_Observer(const std::string& observer);
  bool Load_All_for_Event_Type(std::int16_t event_type_id);
  // Events whose observer matches as above and whose reading's GMT lies in
  // [start_date, end_date] (date serials, both ends included), in identifier order. An
  // event whose reading has no row in GPS_READINGS has no time and is not selected.
  bool Load_by_Filter(double start_date, double end_date, const std::string& observer);
  // Runs the caller's complete query unchanged; its rows need the GEOCODED_EVENTS columns.
  void Load_from_SQL(const std::string& sql);
  // Clears the set, then loads one new event per row from the current row to the end.
  // A failing row stops the load: the events before it stay, the recordset stays there.
  void Load_from_Recordset(const Object_Ref& recordset);

  // "<GEOCODED_EVENTSET>", each member's GEOCODED_EVENT element, "</GEOCODED_EVENTSET>".
  std::string XML() const;

  // --- Statistics over the members in order; only Count_by_Event_Type reads the
  // database (the names of the distinct types from EVENT_TYPES, in one query) ---
  // Array (0..1, 0..n-1): (0, i) the i-th distinct observer (compared exactly), (1, i)
  // its number of events. An empty set gives (0..1, 0..-1). More than 32767 distinct
  // keys raise 6.
  Variant_Array Count_by_Observer() const;
  // The same by event type number; (0, i) is the type's Name from EVENT_TYPES ("" for a
  // number the table lacks).
  Variant_Array Count_by_Event_Type() const;
  // A new collection of the distinct observers (compared without regard to letter case,
  // written as first met), each keyed by itself; an empty name appears once, unkeyed.
  std::shared_ptr<Collection> Unique_Observers() const;
  // A new collection of the distinct event type numbers (Integer), keyed by their
  // decimal text.
  std::shared_ptr<Collection> Unique_Event_Types() const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  const Member_List& Describe() const override;

 private:
  void Reset() noexcept;
  // Loads the events of `joined_sql` (a library query of the events joined to their
  // readings) in one query on one connection; where that cannot stand for `sql` followed
  // by one query per reading, runs those. Parameters are bound to ?1, ?2, ...
  void Load_Query(const char* sql, const char* joined_sql, const Args& parameters);

  std::string name_;
  Collection members_;
};

}  // namespace morvek
