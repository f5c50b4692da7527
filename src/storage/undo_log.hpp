#pragma once
// What a joint write (a Batch_Scope) needs to put its objects back when it rolls back:
// for each stored object it saved, the identifier and changed flag it had before its first
// save in the joint write. Objects are not kept alive for it: an object released before
// the rollback needs nothing put back, so its entry is dropped once it is gone.
//
// The workload is an import that saves millions of events in one joint write, each event
// and its reading released right after its save. The log holds entries for live objects
// only, dropping those of released objects whenever it has doubled since it last did,
// so its size follows the number of saved objects still alive, not the number saved.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "morvek/object.hpp"

namespace morvek::detail {

class Undo_Log {
 public:
  // A stored object's identifier and changed flag (fields of `owner`), to be set back to
  // `old_id` and true. A second save of the same object in the joint write adds nothing:
  // the first one's values are what a rollback restores.
  void Record(Object& owner, std::int32_t& id, bool& changed, std::int32_t old_id);

  // Puts back, newest first, the objects still alive (and those not held by a shared_ptr,
  // which must outlive the joint write), then forgets them all.
  void Roll_Back() noexcept;
  void Clear() noexcept;
  std::size_t Size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    const Object* address = nullptr;  // a key only, never followed
    std::weak_ptr<Object> owner;
    bool owner_shared = false;  // false: the owner is not held by a shared_ptr
    std::int32_t* id = nullptr;
    bool* changed = nullptr;
    std::int32_t old_id = -1;
    bool Live() const noexcept { return !owner_shared || !owner.expired(); }
  };
  static Entry Entry_For(Object& owner);
  void Append(Entry entry);
  void Drop_Released() noexcept;

  static constexpr std::size_t kFirstSweep = 1024;
  std::vector<Entry> entries_;
  std::unordered_map<const Object*, std::size_t> recorded_;  // record entries by owner
  std::size_t next_sweep_ = kFirstSweep;
};

}  // namespace morvek::detail
