#include "storage/undo_log.hpp"

#include <algorithm>

namespace morvek::detail {
namespace {

// True when both refer to one object's control block (both empty for an owner that is not
// held by a shared_ptr).
bool Same_Owner(const std::weak_ptr<Object>& a, const std::weak_ptr<Object>& b) noexcept {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

Undo_Log::Entry Undo_Log::Entry_For(Object& owner) {
  Entry entry;
  entry.address = &owner;
  entry.owner = owner.weak_from_this();
  entry.owner_shared = !entry.owner.expired();
  return entry;
}

void Undo_Log::Record(Object& owner, std::int32_t& id, bool& changed, std::int32_t old_id) {
  Entry entry = Entry_For(owner);
  entry.id = &id;
  entry.changed = &changed;
  entry.old_id = old_id;
  auto known = recorded_.find(&owner);
  if (known != recorded_.end()) {
    Entry& earlier = entries_[known->second];
    // The same object saved again: its first values stand. An entry of a released object
    // at the same address is stale, and the new object takes its place.
    if (earlier.Live() && Same_Owner(earlier.owner, entry.owner)) return;
    earlier = std::move(entry);
    return;
  }
  recorded_.emplace(&owner, entries_.size());
  Append(std::move(entry));
}

void Undo_Log::Append(Entry entry) {
  entries_.push_back(std::move(entry));
  if (entries_.size() >= next_sweep_) Drop_Released();
}

void Undo_Log::Drop_Released() noexcept {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.Live(); }),
      entries_.end());
  recorded_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) recorded_.emplace(entries_[i].address, i);
  next_sweep_ = std::max(kFirstSweep, 2 * entries_.size());
}

void Undo_Log::Roll_Back() noexcept {
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    const std::shared_ptr<Object> owner = e->owner.lock();  // alive while it is put back
    if (owner == nullptr && e->owner_shared) continue;
    *e->id = e->old_id;
    *e->changed = true;
  }
  Clear();
}

void Undo_Log::Clear() noexcept {
  entries_.clear();
  recorded_.clear();
  next_sweep_ = kFirstSweep;
}

}  // namespace morvek::detail
