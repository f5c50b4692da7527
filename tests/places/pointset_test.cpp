// Geocoded_PointSet membership: order, keys, errors that change nothing, enumeration and
// XML.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvek/collection.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "places_support.hpp"

namespace morvek::places_test {
namespace {

// Treats the set as an ordered list of shared points, found by a position counted from 1 or by an
// optional key. The helper turns the set into a list of names, which the tests compare with the
// expected order after adding, removing or failing. Members are references to the caller's points,
// so an edit to a point shows wherever it is held. Loops and enumerators work on the members
// present when they started, so the set may be edited meanwhile.
std::vector<std::string> Names_In_Order(const Geocoded_PointSet& set) {
  std::vector<std::string> names;
  for (const auto& p : set) names.push_back(p->Name());
  return names;
}

TEST(Geocoded_PointSet, NewSetIsEmpty) {
  Object_Ref set = Create_Object("Morvek.Geocoded_PointSet");
  EXPECT_EQ(set.Call("Count").To_Long(), 0);
  EXPECT_EQ(set.Get("XML").To_String(), "<GEOCODED_POINTSET></GEOCODED_POINTSET>");
}

TEST(Geocoded_PointSet, AddBeforeAndAfterPlacesMembers) {
  auto set = Geocoded_PointSet::Create();
  auto a = Make_Point(1, 1, "A"), b = Make_Point(2, 2, "B"), c = Make_Point(3, 3, "C");
  set->Add(a);
  set->Add(b, "bee");
  set->Add(c);
  auto d = Make_Point(4, 4, "D");
  // The third argument names the member to insert before, so position 1 puts D at the front.
  set->Add(d, "", Variant(std::int32_t{1}));
  EXPECT_EQ(Names_In_Order(*set), (std::vector<std::string>{"D", "A", "B", "C"}));
  EXPECT_EQ(set->Item(Variant(std::int32_t{1})), d);
  EXPECT_EQ(set->XML(), "<GEOCODED_POINTSET>" + d->XML() + a->XML() + b->XML() + c->XML() +
                            "</GEOCODED_POINTSET>");
  // The insert-before argument is passed as missing so that the fourth, insert-after, can be used.
  // The key belongs to B, now at position 3, and E becomes number 4.
  set->Add(Make_Point(5, 5, "E"), "", Variant::Missing(), Variant("BEE"));
  EXPECT_EQ(Names_In_Order(*set), (std::vector<std::string>{"D", "A", "B", "E", "C"}));
}

TEST(Geocoded_PointSet, KeysIgnoreLetterCaseAndStayUnique) {
  Object_Ref set = Create_Object("Morvek.Geocoded_PointSet");
  auto home = Make_Point(1, 2, "home");
  set.Call("Add", {Variant(Object_Ref(home)), Variant("home")});
  EXPECT_TRUE(set.Call("item", {Variant("HOME")}).To_Object() == Object_Ref(home));
  // The new key differs from the stored one in letter case only, which still makes it a duplicate.
  // The count shows that the point was not added without its key.
  EXPECT_EQ(Error_Number_Of([&] {
              set.Call("Add", {Variant(Object_Ref(Make_Point(0, 0))), Variant("HoMe")});
            }),
            error_number::Duplicate_Key);
  EXPECT_EQ(set.Call("Count").To_Long(), 1);
}

TEST(Geocoded_PointSet, EmptyKeyAddsWithoutAKeyAndTheSameObjectMayRepeat) {
  auto set = Geocoded_PointSet::Create();
  auto p = Make_Point(1, 1, "twice");
  Object_Ref ref(set);
  ref.Call("Add", {Variant(Object_Ref(p)), Variant("")});
  // An empty key means no key at all, so the second Add does not clash with the first.
  ref.Call("Add", {Variant(Object_Ref(p)), Variant("")});
  EXPECT_EQ(set->Count(), 2);
  p->Set_Name("renamed");
  EXPECT_EQ(set->Item(Variant(std::int32_t{1}))->Name(), "renamed");
  EXPECT_EQ(set->Item(Variant(std::int32_t{2}))->Name(), "renamed");
  // Members added this way can be reached by position only; an empty string is not a way to look
  // them up.
  EXPECT_EQ(Error_Number_Of([&] { set->Item(Variant("")); }), error_number::Invalid_Procedure_Call);
}

TEST(Geocoded_PointSet, FailedCallsChangeNothing) {
  auto set = Geocoded_PointSet::Create();
  set->Add(Make_Point(1, 1, "A"), "a");
  set->Add(Make_Point(2, 2, "B"));
  Object_Ref ref(set);
  Variant extra{Object_Ref(Make_Point(9, 9, "X"))};
  // The cases share one set of two members, so each relies on the one before having changed
  // nothing. A bad position gives Subscript_Out_Of_Range and an unknown key gives
  // Invalid_Procedure_Call, whether the value selects a member or a place to insert.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  } cases[] = {
      {"item 0", [&] { ref.Call("item", {Variant(std::int32_t{0})}); },
       error_number::Subscript_Out_Of_Range},
      {"item 3", [&] { ref.Call("item", {Variant(std::int32_t{3})}); },
       error_number::Subscript_Out_Of_Range},
      {"item unknown key", [&] { ref.Call("item", {Variant("zz")}); },
       error_number::Invalid_Procedure_Call},
      {"remove 3", [&] { ref.Call("Remove", {Variant(std::int32_t{3})}); },
       error_number::Subscript_Out_Of_Range},
      {"remove unknown key", [&] { ref.Call("Remove", {Variant("zz")}); },
       error_number::Invalid_Procedure_Call},
      {"add duplicate key",
       [&] {
         // The stored key is a lower-case a, so this clashes despite the capital.
         ref.Call("Add", {extra, Variant("A")});
       },
       error_number::Duplicate_Key},
      {"add before 7",
       [&] {
         ref.Call("Add", {extra, Variant(""), Variant(std::int32_t{7})});
       },
       error_number::Subscript_Out_Of_Range},
      {"add after unknown key",
       [&] {
         ref.Call("Add", {extra, Variant(""), Variant::Missing(), Variant("zz")});
       },
       error_number::Invalid_Procedure_Call},
      {"add before and after",
       [&] {
         // Positions 1 and 2 would each be valid alone; giving both places at once is what fails.
         ref.Call("Add", {extra, Variant(""), Variant(std::int32_t{1}), Variant(std::int32_t{2})});
       },
       error_number::Invalid_Procedure_Call},
      {"add a region", [&] { ref.Call("Add", {Variant(Create_Object("Morvek.Geocoded_Region"))}); },
       error_number::Type_Mismatch},
      {"add a number", [&] { ref.Call("Add", {Variant(1.5)}); }, error_number::Type_Mismatch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error_Number_Of(c.call), c.error) << c.what;
    // Checking the order after each case ties a wrongful change to the call that made it.
    EXPECT_EQ(Names_In_Order(*set), (std::vector<std::string>{"A", "B"})) << c.what;
  }
}

TEST(Geocoded_PointSet, RemoveClosesTheGapAndFreesTheKey) {
  auto set = Geocoded_PointSet::Create();
  set->Add(Make_Point(1, 1, "A"), "a");
  set->Add(Make_Point(2, 2, "B"), "b");
  set->Add(Make_Point(3, 3, "C"));
  set->Remove(Variant("A"));
  // Removing A has moved the others up, so position 2 is now C. Before that removal it would have
  // been B.
  set->Remove(Variant(std::int32_t{2}));
  EXPECT_EQ(Names_In_Order(*set), (std::vector<std::string>{"B"}));
  // The key of a removed member is free again and now leads to the new point.
  set->Add(Make_Point(4, 4, "A2"), "a");
  EXPECT_EQ(set->Item(Variant("a"))->Name(), "A2");
}

TEST(Geocoded_PointSet, DefaultMemberAndEnumerationReachTheMembers) {
  Object_Ref set = Create_Object("Morvek.Geocoded_PointSet");
  for (const char* name : {"one", "two", "three"}) {
    Object_Ref p = Create_Object("Morvek.Geocoded_Point");
    p.Put("Name", Variant(name));
    set.Call("Add", {Variant(p), Variant(name)});
  }
  // An empty member name selects the default member, which looks up an item by position or by key,
  // through Get as well as Call.
  EXPECT_EQ(set.Get("", {Variant(std::int32_t{2})}).To_Object().Get("Name").To_String(), "two");
  EXPECT_EQ(set.Call("", {Variant("THREE")}).To_Object().Get("Name").To_String(), "three");
  std::vector<std::string> names;
  for (const Variant& member : Enumerate(set))
    names.push_back(member.To_Object().Get("Name").To_String());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));
  // An enumerator is a snapshot: removing members later does not disturb it.
  Object_Ref enumerator = set.Call("NewEnum").To_Object();
  // The enumerator was made before this removal and still delivers three members, although the set
  // is down to two.
  set.Call("Remove", {Variant(std::int32_t{1})});
  Args next{Variant()};
  int seen = 0;
  while (enumerator.Call("Next", next).To_Boolean()) ++seen;
  EXPECT_EQ(seen, 3);
}

TEST(Geocoded_PointSet, NameIsNotWrittenToXml) {
  auto set = Geocoded_PointSet::Create();
  set->Set_Name("hidden");
  // The name can be read back but does not appear in the XML, so it cannot be recovered from
  // there.
  EXPECT_EQ(Object_Ref(set).Get("name").To_String(), "hidden");
  EXPECT_EQ(set->XML(), "<GEOCODED_POINTSET></GEOCODED_POINTSET>");
}

// A loop over the set sees the members it began with while the loop body edits the set.
TEST(Geocoded_PointSet, RangeForSurvivesEditsOfTheSet) {
  auto set = Geocoded_PointSet::Create();
  // Each name doubles as the key, which lets the loop below remove the member it is visiting.
  for (const char* name : {"A", "B", "C"}) set->Add(Make_Point(1, 1, name), name);
  std::vector<std::string> seen;
  for (const auto& p : *set) {
    seen.push_back(p->Name());
    set->Remove(Variant(p->Name()));
    // The point has just left the set, yet its name can still be read because the loop's own
    // snapshot keeps it alive.
    set->Add(Make_Point(2, 2, p->Name() + "2"), "", Variant(std::int32_t{1}));
    for (int i = 0; i < 100; ++i) set->Add(Make_Point(3, 3));  // the set grows, and moves
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
  // Each of the three passes removes one member and adds 101, so 3 + 3 * 100 = 303. Only the
  // lettered points go to the front, which leaves the last of them, C2, first.
  EXPECT_EQ(set->Count(), 303);
  EXPECT_EQ(set->Item(Variant(std::int32_t{1}))->Name(), "C2");
}

}  // namespace
}  // namespace morvek::places_test
