#pragma once
// morvek::Collection: the ordered keyed collection ("Morvek.Collection").
// Members are numbered from 1; a member may carry a unique text key, compared without
// regard to letter case and never changed; insertion goes at the end or directly before
// or after a member named by position or key; removal closes the gap; enumeration runs in
// order. Errors: a position outside 1..Count raises 9, an unknown key 5, a key already
// used 457, both `before` and `after` given 5.
//
// Costs: key lookup O(1); access by position, insertion and removal anywhere O(log n);
// reading positions one after another O(1) each. A collection is used by one thread at a
// time, reads included (it remembers the last position read).
//
// By-name members: Item (the default member, also reached as "" or "item"), Count, Add
// (item, optional key, optional before, optional after), Remove(index), NewEnum.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvek/export.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class MORVEK_EXPORT Collection : public Object {
 public:
  Collection();
  // A copy holds the same members (the same objects) under the same keys, in the same
  // order; later changes to either collection leave the other alone.
  Collection(const Collection& other);
  Collection& operator=(const Collection& other);
  ~Collection() override;
  static std::shared_ptr<Collection> Create() { return std::make_shared<Collection>(); }

  std::int32_t Count() const noexcept;
  // index: a whole number (position) or text (key). The member itself, not a copy; the
  // reference is valid until that member is removed.
  const Variant& Item(const Variant& index) const;
  // key: Missing, Empty or "" adds without a key. before/after: Missing or Empty when not
  // given. Nothing changes when it fails.
  void Add(Variant item, const Variant& key = Variant::Missing(),
           const Variant& before = Variant::Missing(), const Variant& after = Variant::Missing());
  void Remove(const Variant& index);
  void Clear() noexcept;
  // 1-based position of the member that `index` names (9 or 5 when none).
  std::int32_t Position_Of(const Variant& index) const;
  // The members in order, copied.
  std::vector<Variant> Snapshot() const;

  // C++ enumeration over the members in order (const Variant&). begin() takes a snapshot,
  // as NewEnum does: a loop visits the members the collection held when it began, and
  // may Add, Remove or Clear along the way.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Variant;
    using difference_type = std::ptrdiff_t;
    using pointer = const Variant*;
    using reference = const Variant&;
    Iterator() = default;  // the end
    explicit Iterator(std::shared_ptr<const std::vector<Variant>> members)
        : members_(std::move(members)) {}
    const Variant& operator*() const { return (*members_)[at_]; }
    const Variant* operator->() const { return &(*members_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
      if (a.Done() || b.Done()) return a.Done() == b.Done();
      return a.members_ == b.members_ && a.at_ == b.at_;
    }

   private:
    bool Done() const noexcept { return members_ == nullptr || at_ >= members_->size(); }
    std::shared_ptr<const std::vector<Variant>> members_;
    std::size_t at_ = 0;
  };
  Iterator begin() const;
  Iterator end() const noexcept { return Iterator(); }
  // A new enumerator object over a snapshot of the members.
  Object_Ref NewEnum() const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

  // Collections that hold one another in a cycle (a collection holding itself) and that
  // nothing else holds are freed: the calling thread looks for them from time to time as
  // collections are added to collections, at its end, and when this is called. Returns
  // how many collections it freed. A cycle that passes through another kind of object
  // (a host's object holding the collection) is not seen and stays.
  static std::size_t Collect_Cycles();

  const Member_List& Describe() const override;

 private:
  friend struct Collection_Cycles;
  struct Members;  // the ordered list and its key table
  std::int32_t Insertion_Index(const Variant& before, const Variant& after) const;
  std::unique_ptr<Members> members_;
};

// An enumerator returned by NewEnum: by-name "Next" (method: returns True and writes the
// next member into its argument, or returns False at the end) and "Reset".
// Enumerate() walks any object that has NewEnum this way.
MORVEK_EXPORT std::vector<Variant> Enumerate(const Object_Ref& set);

class MORVEK_EXPORT Enumerator : public Object {
 public:
  explicit Enumerator(std::vector<Variant> members) : members_(std::move(members)) {}
  bool Next(Variant& out);
  void Reset() noexcept { next_ = 0; }
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;
  const Member_List& Describe() const override;

 private:
  std::vector<Variant> members_;
  std::size_t next_ = 0;
};

}  // namespace morvek
