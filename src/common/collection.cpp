// The ordered keyed collection: the members in a position index (an order-statistic
// treap, common/position_index.hpp) plus a table from folded key to node. Key lookup is
// one hash probe; a key's position, access by position, insertion and removal take
// O(log n).

#include "morvek/collection.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/names.hpp"
#include "common/position_index.hpp"
#include "morvek/error.hpp"

namespace morvek {
namespace {

bool Given(const Variant& v) { return !v.Is_Missing() && !v.Is_Empty(); }

const detail::Class_Registration<Collection> registration("Morvek.Collection");

}  // namespace

struct Collection::Members {
  struct Entry {
    Variant value;
    std::string folded_key;  // "" for a member without a key
  };
  using Index = detail::Position_Index<Entry>;
  using Node = Index::Node;

  // The node filed under `index` when it is a key; nullptr when there is none.
  Node* Keyed(const Variant& index) const {
    auto it = by_key.find(detail::Fold_Case(index.To_String()));
    return it == by_key.end() ? nullptr : it->second;
  }

  Index order;
  // Keys view the folded key inside their node, which never moves.
  std::unordered_map<std::string_view, Node*> by_key;
  bool watched = false;  // in the thread's list of collections that hold collections
};

namespace {

// Cycles among collections (a collection holding itself, two holding each other) keep
// each other alive by their references alone. Each thread lists the collections that
// were given a collection as a member, since only they can be on such a cycle, and now
// and then looks for those that nothing outside the cycles holds: their references from
// the listed collections account for all their holders. Those are cleared, which frees
// them. The look costs in proportion to the members of the listed collections, so it
// comes after that many more collections were added to collections (at least 256): the
// cycles it has not freed yet stay within a bounded share of what lives.
struct Cycle_Watch {
  std::vector<std::weak_ptr<Object>> containers;
  std::size_t adds = 0, next_look = 256;
  bool looking = false;

  ~Cycle_Watch();
  std::size_t Collect(const Collection* running);
};

// Set once the thread's watch is gone: adds during the rest of the thread's end are not
// watched.
thread_local bool watch_ended = false;

Cycle_Watch& Watch() {
  thread_local Cycle_Watch watch;
  return watch;
}

}  // namespace

// The cycle search, a friend of Collection for its members.
struct Collection_Cycles {
  static std::size_t Collect(Cycle_Watch& watch, const Collection* running);
  // Lists `collection` for the search when `item`, just added to it, is a collection.
  static void Watch_If_Container(Collection& collection, const Variant& item);
};

std::size_t Cycle_Watch::Collect(const Collection* running) {
  return Collection_Cycles::Collect(*this, running);
}

Cycle_Watch::~Cycle_Watch() {
  // The thread ends: what only cycles hold goes too.
  if (!containers.empty()) Collect(nullptr);
  watch_ended = true;
}

std::size_t Collection_Cycles::Collect(Cycle_Watch& watch, const Collection* running) {
  bool& looking = watch.looking;
  std::vector<std::weak_ptr<Object>>& containers = watch.containers;
  if (looking) return 0;  // a release during a look added to a collection
  looking = true;
  // The listed collections that still live, each once, held for the look.
  std::vector<std::shared_ptr<Collection>> nodes;
  std::unordered_map<const Collection*, std::size_t> index;
  std::vector<std::weak_ptr<Object>> alive;
  for (const std::weak_ptr<Object>& weak : containers) {
    std::shared_ptr<Object> object = weak.lock();
    if (!object) continue;
    auto collection = std::static_pointer_cast<Collection>(std::move(object));
    if (!index.emplace(collection.get(), nodes.size()).second) continue;
    alive.push_back(weak);
    nodes.push_back(std::move(collection));
  }
  containers = std::move(alive);
  // Holders from outside: all of them, less this look's own, less the listed collections.
  std::vector<long> outside(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) outside[i] = nodes[i].use_count() - 1;
  std::vector<std::vector<std::size_t>> edges(nodes.size());
  std::size_t scanned = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->members_->order.For_Each([&](const Collection::Members::Entry& entry) {
      ++scanned;
      if (!entry.value.Is_Object()) return;
      auto found =
          index.find(dynamic_cast<const Collection*>(entry.value.To_Object().Get_Object()));
      if (found == index.end()) return;
      --outside[found->second];
      edges[i].push_back(found->second);
    });
  }
  // Whatever a holder from outside reaches stays.
  std::vector<bool> kept(nodes.size(), false);
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (outside[i] > 0 || nodes[i].get() == running) pending.push_back(i);
  while (!pending.empty()) {
    const std::size_t i = pending.back();
    pending.pop_back();
    if (kept[i]) continue;
    kept[i] = true;
    for (std::size_t j : edges[i])
      if (!kept[j]) pending.push_back(j);
  }
  std::vector<std::shared_ptr<Collection>> garbage;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!kept[i]) garbage.push_back(std::move(nodes[i]));
  nodes.clear();
  // Emptied first, while this look still holds them all, then released: no collection
  // is destroyed while another one's members are being released.
  for (const std::shared_ptr<Collection>& collection : garbage) collection->Clear();
  const std::size_t freed = garbage.size();
  garbage.clear();
  watch.adds = 0;
  watch.next_look = std::max<std::size_t>(256, scanned / 2);
  looking = false;
  return freed;
}

std::size_t Collection::Collect_Cycles() { return watch_ended ? 0 : Watch().Collect(nullptr); }

void Collection_Cycles::Watch_If_Container(Collection& collection, const Variant& item) {
  if (watch_ended || !item.Is_Object() ||
      dynamic_cast<const Collection*>(item.To_Object().Get_Object()) == nullptr)
    return;
  Cycle_Watch& watch = Watch();
  if (!collection.members_->watched) {
    std::weak_ptr<Object> self = collection.weak_from_this();
    if (self.expired()) return;  // not held by a reference: nothing can cycle back to it
    collection.members_->watched = true;
    watch.containers.push_back(std::move(self));
  }
  if (++watch.adds >= watch.next_look) watch.Collect(&collection);
}

Collection::Collection() : members_(std::make_unique<Members>()) {}

Collection::Collection(const Collection& other) : Collection() {
  other.members_->order.For_Each([this](const Members::Entry& entry) {
    Add(entry.value, entry.folded_key.empty() ? Variant::Missing() : Variant(entry.folded_key));
  });
}

Collection& Collection::operator=(const Collection& other) {
  if (this != &other) {
    Collection copy(other);
    std::swap(members_, copy.members_);
  }
  return *this;
}

Collection::~Collection() = default;

std::int32_t Collection::Count() const noexcept {
  return static_cast<std::int32_t>(members_->order.Size());
}

std::int32_t Collection::Position_Of(const Variant& index) const {
  if (index.Is_Missing()) Raise(error_number::Invalid_Procedure_Call);
  if (index.Type() == Variant_Type::String) {
    const Members::Node* node = members_->Keyed(index);
    if (node == nullptr) Raise(error_number::Invalid_Procedure_Call);
    return static_cast<std::int32_t>(members_->order.Index_Of(node) + 1);
  }
  if (index.Is_Object()) Raise(error_number::Type_Mismatch);
  std::int32_t position = index.To_Long();
  if (position < 1 || position > Count()) Raise(error_number::Subscript_Out_Of_Range);
  return position;
}

const Variant& Collection::Item(const Variant& index) const {
  if (index.Type() == Variant_Type::String) {
    const Members::Node* node = members_->Keyed(index);
    if (node == nullptr) Raise(error_number::Invalid_Procedure_Call);
    return node->payload.value;
  }
  const auto at = static_cast<std::size_t>(Position_Of(index) - 1);
  return members_->order.At(at)->payload.value;
}

std::int32_t Collection::Insertion_Index(const Variant& before, const Variant& after) const {
  bool has_before = Given(before), has_after = Given(after);
  if (has_before && has_after) Raise(error_number::Invalid_Procedure_Call);
  if (has_before) return Position_Of(before) - 1;
  if (has_after) return Position_Of(after);
  return Count();
}

void Collection::Add(Variant item, const Variant& key, const Variant& before,
                     const Variant& after) {
  std::string folded;
  if (Given(key)) folded = detail::Fold_Case(key.To_String());
  if (!folded.empty() && members_->by_key.count(folded) != 0) Raise(error_number::Duplicate_Key);
  const auto at = static_cast<std::size_t>(Insertion_Index(before, after));
  auto node = std::make_unique<Members::Node>(Members::Entry{std::move(item), std::move(folded)});
  // The key table is the one step that can fail; linking the node cannot.
  if (!node->payload.folded_key.empty())
    members_->by_key.emplace(node->payload.folded_key, node.get());
  const Variant& added = node->payload.value;
  members_->order.Insert(at, std::move(node));
  Collection_Cycles::Watch_If_Container(*this, added);
}

void Collection::Remove(const Variant& index) {
  Members::Node* node = members_->order.At(static_cast<std::size_t>(Position_Of(index) - 1));
  if (!node->payload.folded_key.empty()) members_->by_key.erase(node->payload.folded_key);
  // The member is released only once the collection is whole again, so that whatever its
  // release sets off finds the collection consistent.
  std::unique_ptr<Members::Node> removed = members_->order.Erase(node);
}

void Collection::Clear() noexcept {
  members_->by_key.clear();
  members_->order.Clear();
}

std::vector<Variant> Collection::Snapshot() const {
  std::vector<Variant> snapshot;
  snapshot.reserve(members_->order.Size());
  members_->order.For_Each([&snapshot](const Members::Entry& e) { snapshot.push_back(e.value); });
  return snapshot;
}

Collection::Iterator Collection::begin() const {
  return Iterator(std::make_shared<const std::vector<Variant>>(Snapshot()));
}

Object_Ref Collection::NewEnum() const {
  return Object_Ref(std::make_shared<Enumerator>(Snapshot()));
}

namespace {

const detail::Member_Table<Collection>& Collection_Members() {
  using C = Collection;
  using detail::Optional;
  static const auto table = [] {
    detail::Member_Table<C> t;
    t.Method("Item", &C::Item, {{"Index", "Variant"}},
             "The member at a position from 1 (9 outside) or with a key, letter case "
             "ignored (5 for an unknown key)");
    t.Alias("", "Item");
    t.Value_Method("Count", &C::Count, "The number of members");
    t.Method(
        "Add",
        [](C& c, const Variant& item, const Variant& key, const Variant& before,
           const Variant& after) { c.Add(item, key, before, after); },
        {{"item", "Variant"}, Optional("key"), Optional("before"), Optional("after")},
        "Adds a value at the end, or before or after a member (457 for a key in use, 5 for "
        "both before and after)");
    t.Method("Remove", &C::Remove, {{"Index", "Variant"}},
             "Removes the member at a position or with a key, closing the gap");
    t.Method("NewEnum", &C::NewEnum, "An enumerator of the members in order: Next(item) and Reset");
    t.Alias("_NewEnum", "NewEnum");
    return t;
  }();
  return table;
}

const detail::Member_Table<Enumerator>& Enumerator_Members() {
  static const auto table = [] {
    detail::Member_Table<Enumerator> t;
    t.Method(
        "Next",
        [](Enumerator& e, Args& a) {
          Variant value;
          bool more = e.Next(value);
          if (!a.empty()) a[0] = value;
          return more;
        },
        {detail::Optional_Out("item", "Variant")},
        "True and the next member written into item, or False at the end");
    t.Method("Reset", &Enumerator::Reset, "Starts again from the first member");
    return t;
  }();
  return table;
}

}  // namespace

Variant Collection::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Collection_Members().Invoke(*this, member, kind, args);
}

const Member_List& Collection::Describe() const { return Collection_Members().Describe(); }

bool Enumerator::Next(Variant& out) {
  if (next_ >= members_.size()) return false;
  out = members_[next_++];
  return true;
}

Variant Enumerator::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Enumerator_Members().Invoke(*this, member, kind, args);
}

const Member_List& Enumerator::Describe() const { return Enumerator_Members().Describe(); }

std::vector<Variant> Enumerate(const Object_Ref& set) {
  if (auto collection = set.As<Collection>()) return collection->Snapshot();
  std::vector<Variant> members;
  Object_Ref enumerator = set.Get("NewEnum").To_Object();
  Args args{Variant()};
  while (enumerator.Call("Next", args).To_Boolean()) members.push_back(args[0]);
  return members;
}

}  // namespace morvek
