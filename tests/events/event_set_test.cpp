// Geocoded_EventSet members (keys, positions, errors), its XML, and saving and deleting
// the whole set.

#include "morvek/geocoded_eventset.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "morvek/collection.hpp"
#include "morvek/error.hpp"
#include "support/database_test.hpp"
#include "support/expect_error.hpp"

namespace morvek::test {
namespace {

// These tests pin down how a set behaves as an ordered, optionally keyed list of events, and what
// saving or deleting the whole set does to its members and their rows. The member tests build
// unsaved events in memory and need no database; the storage tests run on each engine and count
// table rows to see what was written. Several put the same event in twice or add a null one, since
// the set accepts both and the consequences appear only when it is walked.
std::shared_ptr<Geocoded_Event> Named(const std::string& name) {
  auto event = Geocoded_Event::Create();
  event->Set_Name(name);
  return event;
}

std::vector<std::string> Names(const Geocoded_EventSet& set) {
  std::vector<std::string> names;
  for (const auto& event : set) names.push_back(event->Name());
  return names;
}

TEST(Event_Set_Members, KeysIgnoreLetterCaseAndFailuresLeaveTheSetAlone) {
  auto set = Geocoded_EventSet::Create();
  auto first = Named("first");
  set->Add(first, Variant("Key"));
  // "KEY" collides with "Key" because keys are compared without regard to case. The rejected event
  // must not be left behind in the set.
  EXPECT_EQ(Error_Number_Of([&] { set->Add(Named("second"), Variant("KEY")); }),
            error_number::Duplicate_Key);
  EXPECT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(Variant("key")), first);
  EXPECT_EQ(set->Item(Variant("KEY")), first);

  struct Case {
    const char* what;
    Variant key, before, after;
    std::int32_t error;
  };
  // The error depends on how the place is given: a position outside the set is
  // Subscript_Out_Of_Range, an unknown text key is Invalid_Procedure_Call. Item below draws the
  // same line. In the last case position 1 exists, so what fails is giving both before and after.
  const Case cases[] = {
      {"before a missing position", Variant::Missing(), Variant(std::int32_t{5}),
       Variant::Missing(), error_number::Subscript_Out_Of_Range},
      {"after a missing key", Variant::Missing(), Variant::Missing(), Variant("nope"),
       error_number::Invalid_Procedure_Call},
      {"both before and after", Variant::Missing(), Variant(std::int32_t{1}),
       Variant(std::int32_t{1}), error_number::Invalid_Procedure_Call},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Error_Number_Of([&] { set->Add(Named("x"), c.key, c.before, c.after); }), c.error);
    EXPECT_EQ(set->Count(), 1);
  }
  EXPECT_EQ(Error_Number_Of([&] { set->Item(Variant(std::int32_t{2})); }),
            error_number::Subscript_Out_Of_Range);
  EXPECT_EQ(Error_Number_Of([&] { set->Item(Variant("other")); }),
            error_number::Invalid_Procedure_Call);
}

TEST(Event_Set_Members, PositionsFollowBeforeAfterAndRemove) {
  auto set = Geocoded_EventSet::Create();
  set->Add(Named("b"));
  set->Add(Named("a"), Variant(""), Variant(std::int32_t{1}));  // "" is no key
  // The arguments after the event are key, before and after, with positions counted from 1. The
  // set goes from "b" to "a, b", then "c" is added after position 2, the current last, and "b2"
  // after position 2 as well, giving "a, b, b2, c".
  set->Add(Named("c"), Variant::Missing(), Variant::Missing(), Variant(set->Count()));
  set->Add(Named("b2"), Variant("k"), Variant::Missing(), Variant(std::int32_t{2}));
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"a", "b", "b2", "c"}));
  auto removed = set->Item(Variant(std::int32_t{2}));
  set->Remove(Variant(std::int32_t{2}));
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"a", "b2", "c"}));
  EXPECT_EQ(removed->Name(), "b");  // the event itself is unchanged
  // "b2" has moved from position 3 to 2 by now, yet its key still finds it, in either letter case.
  set->Remove(Variant("K"));
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"a", "c"}));
}

// A loop over the set sees the members it began with while the loop body edits the set.
TEST(Event_Set_Members, RangeForSurvivesEditsOfTheSet) {
  auto set = Geocoded_EventSet::Create();
  for (const char* name : {"a", "b", "c"}) set->Add(Named(name));
  std::vector<std::string> seen;
  // The set passes through "b, c, a2" and "c, a2, b2" to "a2, b2, c2", while the loop still visits
  // a, b and c. Each pass removes the very event it is looking at and then reads its name again,
  // so the loop must keep that event alive by itself.
  for (const auto& event : *set) {
    seen.push_back(event->Name());
    set->Remove(Variant(std::int32_t{1}));
    set->Add(Named(event->Name() + "2"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Names(*set), (std::vector<std::string>{"a2", "b2", "c2"}));
}

TEST(Event_Set_Members, ByNameDefaultMemberEnumerationAndTypeCheck) {
  Object_Ref set = Create_Object("Morvek.Geocoded_EventSet");
  Object_Ref event = Create_Object("Morvek.Geocoded_Event");
  event.Put("Name", Variant("one"));
  set.Call("Add", {Variant(event), Variant("one")});
  set.Call("Add", {Variant(event)});  // the same object twice
  EXPECT_EQ(set.Call("Count").To_Long(), 2);
  // An empty member name calls the default member, which looks up an item by key or position just
  // as "item" does.
  EXPECT_EQ(set.Call("", {Variant("ONE")}).To_Object(), event);
  EXPECT_EQ(set.Call("item", {Variant(std::int32_t{2})}).To_Object(), event);
  std::vector<Variant> members = Enumerate(set);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[1].To_Object(), event);
  // A set takes only events: another kind of object is refused with a type mismatch, and the count
  // stays at 2.
  EXPECT_EQ(
      Error_Number_Of([&] { set.Call("Add", {Variant(Create_Object("Morvek.Collection"))}); }),
      error_number::Type_Mismatch);
  EXPECT_EQ(set.Call("Count").To_Long(), 2);
  set.Put("Name", Variant("mine"));
  EXPECT_EQ(set.Get("Name").To_String(), "mine");
}

TEST(Event_Set_Members, XmlOfEmptySetAndOfOneEventTwice) {
  auto set = Geocoded_EventSet::Create();
  set->Set_Name("not written");
  EXPECT_EQ(set->XML(), "<GEOCODED_EVENTSET></GEOCODED_EVENTSET>");
  auto event = Named("twice");
  set->Add(event);
  set->Add(event);
  EXPECT_EQ(set->XML(),
            "<GEOCODED_EVENTSET>" + event->XML() + event->XML() + "</GEOCODED_EVENTSET>");
  // Adding a null event succeeds; the error comes only when something walks the members and has to
  // use it.
  set->Add(nullptr);  // an empty reference fails the walk
  EXPECT_EQ(Error_Number_Of([&] { (void)set->XML(); }), error_number::Object_Not_Set);
}

// The member count is taken as a 16-bit number first: a larger set fails untouched.
TEST(Event_Set_Members, DeleteOfMoreThan32767MembersOverflowsBeforeDeleting) {
  auto set = Geocoded_EventSet::Create();
  auto event = Named("kept");
  // 32768 is one more than a signed 16-bit number can hold. Holding one event many times is
  // enough, as the limit is on members and not on distinct events.
  for (int i = 0; i < 32768; ++i) set->Add(event);
  EXPECT_EQ(Error_Number_Of([&] { set->Delete(); }), error_number::Overflow);
  EXPECT_EQ(set->Count(), 32768);
  // Deleting an event blanks its name, so the name surviving shows that no member was reached
  // before the overflow.
  EXPECT_EQ(event->Name(), "kept");
}

using Event_Set_Storage = Database_Test;

TEST_P(Event_Set_Storage, SaveWritesAnEventHeldTwiceOnce) {
  auto set = Geocoded_EventSet::Create();
  auto event = Named("shared");
  set->Add(event);
  set->Add(event);
  set->Add(Named("other"));
  EXPECT_TRUE(set->Save());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 2);
  // Saving again adds no rows, so events that are already stored keep their rows and are not
  // inserted a second time.
  EXPECT_TRUE(set->Save());
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 2);
}

TEST_P(Event_Set_Storage, DeleteRemovesStoredRowsAndEmptiesTheSet) {
  auto stored = Save_Event("Ann", 3, "stored");
  auto fresh = Named("new");
  auto set = Geocoded_EventSet::Create();
  set->Set_Name("kept");
  set->Add(stored);
  set->Add(fresh);
  set->Delete();
  EXPECT_EQ(set->Count(), 0);
  // Deleting empties the set but leaves its name, unlike the loaders, which clear it.
  EXPECT_EQ(set->Name(), "kept");
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 0);
  // Only the event's row is deleted. The reading it pointed to stays in its table.
  EXPECT_EQ(Count_Rows("GPS_READINGS"), 1);
  // An identifier of -1 marks an event with no stored row, so the deleted event now looks like one
  // never saved.
  EXPECT_EQ(stored->Id(), -1);
  EXPECT_EQ(fresh->Id(), -1);
  EXPECT_EQ(fresh->Name(), "");  // blanked by its own Delete
}

// A failing member stops the delete: the members after it are gone, it and those before
// it stay.
TEST_P(Event_Set_Storage, DeleteStopsAtAFailingMember) {
  auto first = Save_Event("Ann", 3, "first");
  auto last = Save_Event("Ann", 3, "last");
  auto set = Geocoded_EventSet::Create();
  set->Add(first);
  set->Add(nullptr);
  set->Add(last);
  // The set is deleted from its end: "last" goes first, then the null member raises the error
  // before "first" is reached. Nothing is rolled back, so two members and one row remain.
  EXPECT_EQ(Error_Number_Of([&] { set->Delete(); }), error_number::Object_Not_Set);
  EXPECT_EQ(set->Count(), 2);
  EXPECT_EQ(last->Id(), -1);
  EXPECT_NE(first->Id(), -1);
  EXPECT_EQ(Count_Rows("GEOCODED_EVENTS"), 1);
}

// Only the storage tests are repeated for each engine; the member tests above are plain tests and
// run once.
INSTANTIATE_TEST_SUITE_P(Engines, Event_Set_Storage, All_Engines(), Engine_Name);

}  // namespace
}  // namespace morvek::test
