#pragma once
// morvek::Collection: the ordered keyed collection ("Morvek.Collection").
// Members are numbered from 1; a member may carry a unique text key, compared without
// regard to letter case and never changed; insertion goes at the end or directly before
// or after a member named by position or key; removal closes the gap; enumeration runs in
// order. Key lookup takes constant time. Errors: a position outside 1..Count raises 9,
// an unknown key 5, a key already used 457, both `before` and `after` given 5.
//
// By-name members: Item (the default member, also reached as "" or "item"), Count, Add
// (item, optional key, optional before, optional after), Remove(index), NewEnum.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "morvek/export.hpp"

#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

class MORVEK_EXPORT Collection : public Object {
  struct Entry {
    Variant value;
    std::string folded_key;  // "" for a member without a key
  };
  using Entries = std::vector<std::shared_ptr<Entry>>;

 public:
  Collection() = default;
  static std::shared_ptr<Collection> Create() { return std::make_shared<Collection>(); }

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(entries_.size()); }
  // index: a whole number (position) or text (key). The member itself, not a copy.
  const Variant& Item(const Variant& index) const;
  // key: Missing, Empty or "" adds without a key. before/after: Missing or Empty when not
  // given. Nothing changes when it fails.
  void Add(Variant item, const Variant& key = Variant::Missing(),
           const Variant& before = Variant::Missing(), const Variant& after = Variant::Missing());
  void Remove(const Variant& index);
  void Clear() noexcept;
  // 1-based position of the member that `index` names (9 or 5 when none).
  std::int32_t Position_Of(const Variant& index) const;

  // C++ enumeration over the members in order (const Variant&).
  class Iterator {
   public:
    explicit Iterator(Entries::const_iterator it) : it_(it) {}
    const Variant& operator*() const { return (*it_)->value; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return it_ != other.it_; }
    bool operator==(const Iterator& other) const { return it_ == other.it_; }

   private:
    Entries::const_iterator it_;
  };
  Iterator begin() const noexcept { return Iterator(entries_.begin()); }
  Iterator end() const noexcept { return Iterator(entries_.end()); }
  // A new enumerator object over a snapshot of the members.
  Object_Ref NewEnum() const;

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override;

 private:
  std::int32_t Insertion_Index(const Variant& before, const Variant& after) const;
  Entries entries_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> by_key_;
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

 private:
  std::vector<Variant> members_;
  std::size_t next_ = 0;
};

}  // namespace morvek
