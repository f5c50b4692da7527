#include "morvek/collection.hpp"

#include <gtest/gtest.h>

#include "morvek/error.hpp"
#include "support/expect_error.hpp"

namespace morvek {
namespace {

using test::Error_Number_Of;

std::string Order(const Collection& c) {
  std::string out;
  for (const Variant& v : c) out += v.To_String();
  return out;
}

TEST(Collection, PositionsKeysAndInsertion) {
  Collection c;
  c.Add(Variant("A"), Variant("ka"));
  c.Add(Variant("B"));
  c.Add(Variant("C"), Variant("kc"));
  c.Add(Variant("D"), Variant(), Variant(std::int32_t{1}));  // before position 1
  c.Add(Variant("E"), Variant(), Variant(), Variant("KA"));  // after key ka
  EXPECT_EQ(Order(c), "DAEBC");
  EXPECT_EQ(c.Item(Variant(std::int32_t{1})).To_String(), "D");
  EXPECT_EQ(c.Item(Variant("KC")).To_String(), "C");
  EXPECT_EQ(c.Position_Of(Variant("kc")), 5);
  c.Remove(Variant("ka"));
  EXPECT_EQ(Order(c), "DEBC");
  c.Remove(Variant(std::int32_t{1}));
  EXPECT_EQ(Order(c), "EBC");
  // A removed key can be used again.
  c.Add(Variant("F"), Variant("Ka"));
  EXPECT_EQ(c.Item(Variant("ka")).To_String(), "F");
}

TEST(Collection, FailuresChangeNothing) {
  Collection c;
  c.Add(Variant("A"), Variant("key"));
  struct Case {
    const char* what;
    std::function<void()> call;
    int number;
  } cases[] = {
      {"duplicate key", [&] { c.Add(Variant("B"), Variant("KEY")); }, 457},
      {"position 0", [&] { c.Item(Variant(std::int32_t{0})); }, 9},
      {"position past end", [&] { c.Remove(Variant(std::int32_t{2})); }, 9},
      {"unknown key", [&] { c.Item(Variant("nope")); }, 5},
      {"before unknown", [&] { c.Add(Variant("B"), Variant(), Variant("nope")); }, 5},
      {"after past end",
       [&] { c.Add(Variant("B"), Variant(), Variant(), Variant(std::int32_t{3})); }, 9},
      {"before and after",
       [&] { c.Add(Variant("B"), Variant(), Variant(std::int32_t{1}), Variant(std::int32_t{1})); },
       5},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Error_Number_Of(k.call), k.number) << k.what;
    EXPECT_EQ(c.Count(), 1) << k.what;
  }
}

TEST(Collection, ByNameMembersAndEnumeration) {
  Object_Ref set = Create_Object("Morvek.Collection");
  set.Call("Add", {Variant(std::int32_t{3}), Variant("three")});
  set.Call("Add", {Variant(std::int32_t{5})});
  EXPECT_EQ(set.Call("Count").To_Long(), 2);
  EXPECT_EQ(set.Call("item", {Variant("THREE")}).To_Long(), 3);
  EXPECT_EQ(set.Get("", {Variant(std::int32_t{2})}).To_Long(), 5);
  std::vector<Variant> members = Enumerate(set);
  ASSERT_EQ(members.size(), 2u);
  Object_Ref e = set.Call("NewEnum").To_Object();
  Args out{Variant()};
  EXPECT_TRUE(e.Call("Next", out).To_Boolean());
  EXPECT_EQ(out[0].To_Long(), 3);
}

}  // namespace
}  // namespace morvek
