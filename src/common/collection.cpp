// The ordered keyed collection: a vector of members in order plus a key index. Key lookup
// is one hash probe; positions are vector offsets; insertion and removal in the middle
// shift the vector.

#include "morvek/collection.hpp"

#include "common/class_registration.hpp"
#include "common/member_table.hpp"
#include "common/names.hpp"
#include "morvek/error.hpp"

namespace morvek {
namespace {

bool Given(const Variant& v) { return !v.Is_Missing() && !v.Is_Empty(); }

const detail::Class_Registration<Collection> registration("Morvek.Collection");

}  // namespace

std::int32_t Collection::Position_Of(const Variant& index) const {
  if (index.Is_Missing()) Raise(error_number::Invalid_Procedure_Call);
  if (index.Type() == Variant_Type::String) {
    auto it = by_key_.find(detail::Fold_Case(index.To_String()));
    if (it == by_key_.end()) Raise(error_number::Invalid_Procedure_Call);
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i] == it->second) return static_cast<std::int32_t>(i + 1);
    Raise(error_number::Invalid_Procedure_Call);
  }
  if (index.Is_Object()) Raise(error_number::Type_Mismatch);
  std::int32_t position = index.To_Long();
  if (position < 1 || position > Count()) Raise(error_number::Subscript_Out_Of_Range);
  return position;
}

const Variant& Collection::Item(const Variant& index) const {
  if (index.Type() == Variant_Type::String) {
    auto it = by_key_.find(detail::Fold_Case(index.To_String()));
    if (it == by_key_.end()) Raise(error_number::Invalid_Procedure_Call);
    return it->second->value;
  }
  return entries_[static_cast<std::size_t>(Position_Of(index) - 1)]->value;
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
  if (!folded.empty() && by_key_.count(folded) != 0) Raise(error_number::Duplicate_Key);
  std::int32_t at = Insertion_Index(before, after);
  auto entry = std::make_shared<Entry>(Entry{std::move(item), folded});
  entries_.insert(entries_.begin() + at, entry);
  if (!folded.empty()) by_key_.emplace(std::move(folded), std::move(entry));
}

void Collection::Remove(const Variant& index) {
  std::int32_t position = Position_Of(index);
  auto it = entries_.begin() + (position - 1);
  if (!(*it)->folded_key.empty()) by_key_.erase((*it)->folded_key);
  entries_.erase(it);
}

void Collection::Clear() noexcept {
  entries_.clear();
  by_key_.clear();
}

Object_Ref Collection::NewEnum() const {
  std::vector<Variant> snapshot;
  snapshot.reserve(entries_.size());
  for (const auto& e : entries_) snapshot.push_back(e->value);
  return Object_Ref(std::make_shared<Enumerator>(std::move(snapshot)));
}

Variant Collection::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  using detail::Arg;
  static const auto table = [] {
    detail::Member_Table<Collection> t;
    auto item = [](Collection& c, Args& a) {
      detail::Require_Args(a, 1);
      return c.Item(a[0]);
    };
    t.Method("Item", item).Method("", item);
    t.Method("Count", [](Collection& c, Args&) { return Variant(c.Count()); });
    t.Method("Add", [](Collection& c, Args& a) {
      detail::Require_Args(a, 1);
      c.Add(a[0], Arg(a, 1), Arg(a, 2), Arg(a, 3));
      return Variant();
    });
    t.Method("Remove", [](Collection& c, Args& a) {
      detail::Require_Args(a, 1);
      c.Remove(a[0]);
      return Variant();
    });
    auto new_enum = [](Collection& c, Args&) { return Variant(c.NewEnum()); };
    t.Method("NewEnum", new_enum).Method("_NewEnum", new_enum);
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

bool Enumerator::Next(Variant& out) {
  if (next_ >= members_.size()) return false;
  out = members_[next_++];
  return true;
}

Variant Enumerator::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  static const auto table = [] {
    detail::Member_Table<Enumerator> t;
    t.Method("Next", [](Enumerator& e, Args& a) {
      Variant value;
      bool more = e.Next(value);
      if (!a.empty()) a[0] = value;
      return Variant(more);
    });
    t.Method("Reset", [](Enumerator& e, Args&) {
      e.Reset();
      return Variant();
    });
    return t;
  }();
  return table.Invoke(*this, member, kind, args);
}

std::vector<Variant> Enumerate(const Object_Ref& set) {
  std::vector<Variant> members;
  if (auto collection = set.As<Collection>()) {
    for (const Variant& v : *collection) members.push_back(v);
    return members;
  }
  Object_Ref enumerator = set.Get("NewEnum").To_Object();
  Args args{Variant()};
  while (enumerator.Call("Next", args).To_Boolean()) members.push_back(args[0]);
  return members;
}

}  // namespace morvek
