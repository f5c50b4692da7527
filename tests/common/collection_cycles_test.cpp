// Collections that hold one another in a cycle are freed once nothing else holds them,
// and only then: a cycle held from outside keeps every member it reaches.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "morvek/collection.hpp"

namespace morvek {
namespace {

// A host object that counts its own destruction: a cycle's members show whether it went.
class Marker : public Object {
 public:
  explicit Marker(int& destroyed) : destroyed_(destroyed) {}
  ~Marker() override { ++destroyed_; }
  Variant Invoke(std::string_view, Invoke_Kind, Args&) override { return Variant(); }

 private:
  int& destroyed_;
};

Variant Of(const std::shared_ptr<Object>& object) { return Variant(Object_Ref(object)); }

// A collection holding itself and a marker, already dropped by its maker.
std::weak_ptr<Collection> Dropped_Self_Cycle(int& destroyed) {
  auto c = Collection::Create();
  c->Add(Of(c));
  c->Add(Of(std::make_shared<Marker>(destroyed)));
  return c;
}

TEST(Collection_Cycles, ACollectionHoldingItselfIsFreedOnceDropped) {
  int destroyed = 0;
  std::weak_ptr<Collection> self = Dropped_Self_Cycle(destroyed);
  EXPECT_FALSE(self.expired());  // only the cycle holds it now
  EXPECT_GE(Collection::Collect_Cycles(), 1u);
  EXPECT_TRUE(self.expired());
  EXPECT_EQ(destroyed, 1);
}

TEST(Collection_Cycles, LongerCyclesGoAndWhatIsHeldStaysWhole) {
  int destroyed = 0;
  auto a = Collection::Create(), b = Collection::Create(), c = Collection::Create();
  a->Add(Of(b));
  b->Add(Of(c));
  c->Add(Of(a));
  c->Add(Of(std::make_shared<Marker>(destroyed)));
  std::weak_ptr<Collection> weak_a = a, weak_c = c;
  b.reset();
  c.reset();
  // The host holds a: the whole ring stays, members and all.
  Collection::Collect_Cycles();
  ASSERT_FALSE(weak_c.expired());
  EXPECT_EQ(a->Item(Variant(std::int32_t{1})).To_Object().As<Collection>()->Count(), 1);
  EXPECT_EQ(destroyed, 0);
  // A snapshot being walked holds its members too.
  Collection::Iterator walk = weak_c.lock()->begin();
  a.reset();
  Collection::Collect_Cycles();
  EXPECT_FALSE(weak_a.expired());
  walk = Collection::Iterator();
  Collection::Collect_Cycles();
  EXPECT_TRUE(weak_a.expired());
  EXPECT_TRUE(weak_c.expired());
  EXPECT_EQ(destroyed, 1);
}

TEST(Collection_Cycles, ACollectionHeldByAVariantOutsideIsKept) {
  int destroyed = 0;
  Variant held;
  {
    auto c = Collection::Create();
    c->Add(Of(c));
    c->Add(Of(std::make_shared<Marker>(destroyed)));
    held = Of(c);
  }
  Collection::Collect_Cycles();
  EXPECT_EQ(held.To_Object().As<Collection>()->Count(), 2);
  EXPECT_EQ(destroyed, 0);
  held = Variant();
  Collection::Collect_Cycles();
  EXPECT_EQ(destroyed, 1);
}

std::size_t Resident_Kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  return 0;
}

// Without the search, 200,000 dropped cycles kept 820 MB. Freed as they go, without a
// call: at most a bounded number waits for the next look.
TEST(Collection_Cycles, TwoHundredThousandDroppedCyclesStayBounded) {
  constexpr int Cycles = 200000;
  int destroyed = 0;
  const std::size_t before = Resident_Kib();
  for (int i = 0; i < Cycles; ++i) {
    auto a = Collection::Create(), b = Collection::Create();
    a->Add(Of(b), Variant("b"));
    b->Add(Of(a), Variant("a"));
    a->Add(Of(std::make_shared<Marker>(destroyed)));
  }
  const int freed_as_they_went = destroyed;
  const std::size_t grown = Resident_Kib() - std::min(before, Resident_Kib());
  EXPECT_GE(freed_as_they_went, Cycles - 1000);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps freed memory in quarantine
  EXPECT_LT(grown, 16u * 1024) << "KiB grown";
#endif
  Collection::Collect_Cycles();
  EXPECT_EQ(destroyed, Cycles);
  std::printf(
      "reliability: collection cycles: %d dropped, %d freed as they went, resident "
      "memory grew %zu KiB\n",
      Cycles, freed_as_they_went, grown);
}

TEST(Collection_Cycles, AThreadsCyclesGoWhenItEnds) {
  int destroyed = 0;
  std::weak_ptr<Collection> self;
  std::thread([&] { self = Dropped_Self_Cycle(destroyed); }).join();
  EXPECT_TRUE(self.expired());
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace morvek
