#include "morvek/failure_hook.hpp"

#include <memory>
#include <mutex>

namespace morvek {
namespace {

struct Hook_Slot {
  std::mutex mutex;
  std::shared_ptr<const Failure_Hook> hook;
};

Hook_Slot& Slot() {
  static Hook_Slot slot;
  return slot;
}

}  // namespace

void Set_Failure_Hook(Failure_Hook hook) {
  std::shared_ptr<const Failure_Hook> installed;
  if (hook) installed = std::make_shared<const Failure_Hook>(std::move(hook));
  Hook_Slot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  installed.swap(slot.hook);  // the old hook goes when its last running call ends
}

void Report_Failure(std::exception_ptr failure, std::string_view where) noexcept {
  if (!failure) return;
  std::shared_ptr<const Failure_Hook> hook;
  {
    Hook_Slot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    hook = slot.hook;
  }
  if (!hook) return;
  try {
    (*hook)(std::move(failure), where);
  } catch (...) {
    // The hook runs inside a trap that must let nothing through.
  }
}

}  // namespace morvek
