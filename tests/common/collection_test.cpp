/*
 * Checks the ordering, key lookup, error numbers, iteration and copying of Collection, both
 * through its C++ methods and through calls by member name on a created object. Most tests build a
 * small collection, edit it and compare the joined texts of its members with an expected string.
 * The random test instead applies the same edits to a collection and to a vector of value and key,
 * so a mismatch stops it near the step that caused it. Positions count from 1 throughout, while
 * the vector's indexes count from 0.
 */
#include "morvek/collection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

// The adds build A, AB, ABC, then D before position 1 gives DABC and E after key "KA" gives DAEBC.
// Keys match whatever their case: "KA" finds the member added under "ka".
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
  // Position_Of follows the present order, not the order of adding: C was added third but stands
  // fifth in DAEBC.
  EXPECT_EQ(c.Position_Of(Variant("kc")), 5);
  c.Remove(Variant("ka"));
  EXPECT_EQ(Order(c), "DEBC");
  c.Remove(Variant(std::int32_t{1}));
  EXPECT_EQ(Order(c), "EBC");
  // A removed key can be used again.
  c.Add(Variant("F"), Variant("Ka"));
  // The reused key differs in case from the removed "ka", and a lookup in yet the old spelling
  // must now reach F, not A.
  EXPECT_EQ(c.Item(Variant("ka")).To_String(), "F");
}

// With one member, position 1 is the sole valid one. A position outside the range gives 9, an
// unknown key or both anchors together gives 5, and a key that differs from a present one just in
// case gives 457 as a duplicate.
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
  // The cases share one collection and run in order, so a failed Add that still left a member
  // behind shows up as a count of 2.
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
  // Next takes its argument by reference: the caller supplies one slot, the enumerator puts the
  // member there and returns whether there was one.
  Args out{Variant()};
  EXPECT_TRUE(e.Call("Next", out).To_Boolean());
  EXPECT_EQ(out[0].To_Long(), 3);
}

// Random insertions and removals by position and by key, checked step by step against a
// plain vector: order, positions of keys, and reads by position in both directions.
TEST(Collection, AgreesWithAPlainListUnderRandomEdits) {
  // The value is the step that added the member, so no two members are equal and a misplaced one
  // cannot go unnoticed.
  struct Member {
    std::int32_t value;
    std::string key;  // "" for none
  };
  std::vector<Member> model;
  Collection c;
  std::mt19937 random(7u);
  // Yields 0 to n - 1. n must not be zero, since it is the divisor; callers that pass the model's
  // size first make sure the model has members.
  auto pick = [&](std::size_t n) { return static_cast<std::int32_t>(random() % n); };
  // Tries up to eight random members and gives null when none of them has a key. The pointer leads
  // into the model's storage, so it must not be used after the model is changed.
  auto keyed_member = [&]() -> const Member* {
    for (int tries = 0; tries < 8 && !model.empty(); ++tries) {
      const Member& m = model[static_cast<std::size_t>(pick(model.size()))];
      if (!m.key.empty()) return &m;
    }
    return nullptr;
  };
  // The key must be present: for an absent one the result would be one past the last position.
  auto model_position_of_key = [&](const std::string& key) {
    auto it =
        std::find_if(model.begin(), model.end(), [&](const Member& m) { return m.key == key; });
    return static_cast<std::int32_t>(it - model.begin()) + 1;
  };
  for (std::int32_t step = 0; step < 20000; ++step) {
    if (step % 211 == 0) {  // a walk, then reads by position while appending and removing
      std::size_t i = 0;
      for (const Variant& v : c) ASSERT_EQ(v.To_Long(), model[i++].value);
    }
    if (!model.empty() && step % 7 == 0) {
      const std::int32_t at = pick(model.size());
      ASSERT_EQ(c.Item(Variant(at + 1)).To_Long(), model[static_cast<std::size_t>(at)].value);
    }
    // Grows to a few hundred members, then shrinks, then grows again.
    const bool grow = (step / 5000) % 2 == 0 ? pick(10) < 7 : pick(10) < 3;
    // Steps 0-4999 and 10000-14999 insert about seven times in ten, the other two blocks three
    // times in ten. An empty model always inserts, so the removal branches below have at least one
    // member.
    if (grow || model.empty()) {
      Member m{step, pick(2) == 0 ? "k" + std::to_string(step) : ""};
      // The collection gets "K12" where the model keeps "k12", so later lookups by the model's key
      // also test that case is ignored.
      const Variant key = m.key.empty() ? Variant::Missing() : Variant("K" + m.key.substr(1));
      // Index at which the new member belongs in the model. Before position 3 means index 2, after
      // position 3 means index 3, and the size itself means the end.
      std::size_t at = model.size();
      const std::int32_t how = model.empty() ? 0 : pick(5);
      const Member* anchor = keyed_member();
      const std::int32_t position = model.empty() ? 1 : pick(model.size()) + 1;
      if (how == 1) {
        c.Add(Variant(step), key, Variant(position));
        at = static_cast<std::size_t>(position - 1);
      } else if (how == 2) {
        c.Add(Variant(step), key, Variant(), Variant(position));
        at = static_cast<std::size_t>(position);
      } else if (how == 3 && anchor != nullptr) {
        // The anchor's position is taken before the insertion, which would shift it by one.
        at = static_cast<std::size_t>(model_position_of_key(anchor->key) - 1);
        c.Add(Variant(step), key, Variant(anchor->key));
      } else if (how == 4 && anchor != nullptr) {
        at = static_cast<std::size_t>(model_position_of_key(anchor->key));
        c.Add(Variant(step), key, Variant(), Variant(anchor->key));
      } else {
        // Reached for how == 0, and also for 3 and 4 when no keyed anchor was found; the index
        // then stays at the end.
        c.Add(Variant(step), key);
      }
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), m);
    } else if (const Member* keyed = keyed_member(); keyed != nullptr && pick(2) == 0) {
      const std::string key = keyed->key;
      ASSERT_EQ(c.Position_Of(Variant(key)), model_position_of_key(key));
      c.Remove(Variant(key));
      model.erase(model.begin() + (model_position_of_key(key) - 1));
    } else {
      // The last member now and then, as Delete removes them.
      const auto count = static_cast<std::int32_t>(model.size());
      const std::int32_t position = pick(3) == 0 ? count : pick(model.size()) + 1;
      c.Remove(Variant(position));
      model.erase(model.begin() + (position - 1));
    }
    ASSERT_EQ(c.Count(), static_cast<std::int32_t>(model.size()));
    // The full comparison costs time in proportion to the size, so it runs on one step in 97; the
    // count is checked on all of them.
    if (step % 97 == 0) {
      for (std::size_t i = 0; i < model.size(); ++i)  // first to last
        ASSERT_EQ(c.Item(Variant(static_cast<std::int32_t>(i + 1))).To_Long(), model[i].value);
      for (std::size_t i = model.size(); i > 0; --i)  // last to first
        ASSERT_EQ(c.Item(Variant(static_cast<std::int32_t>(i))).To_Long(), model[i - 1].value);
      std::size_t i = 0;
      for (const Variant& v : c) ASSERT_EQ(v.To_Long(), model[i++].value);
      // Reads by position right after a walk, in a random order.
      for (std::size_t n = 0; n < model.size(); ++n) {
        const std::int32_t at = pick(model.size());
        ASSERT_EQ(c.Item(Variant(at + 1)).To_Long(), model[static_cast<std::size_t>(at)].value);
      }
      for (const Member& m : model) {
        if (m.key.empty()) continue;
        ASSERT_EQ(c.Item(Variant(m.key)).To_Long(), m.value);
      }
    }
  }
}

// A loop over the collection sees the members it began with, whatever the loop body does
// to the collection (this ran into freed memory when the loop walked the live members).
TEST(Collection, RangeForVisitsTheMembersItBeganWith) {
  Collection c;
  for (const char* v : {"A", "B", "C"}) c.Add(Variant(v), Variant(v));
  std::string seen;
  // The first pass removes A while v still refers to it, and v must stay readable for the later
  // To_String. After that pass the collection is xBCA2; the next two each replace the leading x
  // and append B2 and C2.
  for (const Variant& v : c) {
    seen += v.To_String();
    c.Remove(Variant(std::int32_t{1}));
    c.Add(Variant("x"), Variant(), Variant(std::int32_t{1}));
    c.Add(Variant(v.To_String() + "2"));
  }
  EXPECT_EQ(seen, "ABC");
  EXPECT_EQ(Order(c), "xBCA2B2C2");
  seen.clear();
  for (const Variant& v : c) {
    seen += v.To_String();
    // Clearing on the first pass must not shorten the loop: all six members are still visited,
    // though the collection is empty from then on.
    c.Clear();
  }
  EXPECT_EQ(seen, "xBCA2B2C2");
  EXPECT_EQ(c.Count(), 0);
}

// Edits to the original after copying must not reach the copy, neither its members nor its keys. A
// member that is an object is shared, not duplicated, so both collections refer to the same one.
TEST(Collection, CopyHoldsTheSameMembersAndKeysIndependently) {
  auto shared = Create_Object("Morvek.Collection");
  Collection c;
  c.Add(Variant("A"), Variant("Ka"));
  c.Add(Variant(shared));
  Collection copy(c);
  c.Remove(Variant("ka"));
  c.Add(Variant("B"), Variant("kb"));
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Item(Variant("KA")).To_String(), "A");
  EXPECT_TRUE(copy.Item(Variant(std::int32_t{2})).To_Object() == shared);
  EXPECT_EQ(Error_Number_Of([&] { copy.Item(Variant("kb")); }), 5);
  // Assignment replaces members and keys together: the copy now holds the shared object and B, and
  // "kb", unknown to it just before, is found.
  copy = c;
  EXPECT_EQ(copy.Item(Variant("kb")).To_String(), "B");
  EXPECT_EQ(copy.Count(), 2);
}

}  // namespace
}  // namespace morvek
