#pragma once
// Shared objects that belong to one thread: whichever thread drops the last reference,
// the object is destroyed on the thread that made it, during that thread's next loop
// pass, so its destructor may unwatch descriptors and remove timers of its own loop. When
// that thread's loop has ended, nothing runs there any more and the object is destroyed
// where it was released (a loop ending drops its posted work, which destroys it there).

#include <memory>
#include <utility>

#include "morvek/message_loop.hpp"

namespace morvek::detail {

template <class T>
struct Owner_Thread_Deleter {
  Loop_Handle owner;

  void operator()(T* object) const {
    if (owner.Is_Current()) {
      delete object;
      return;
    }
    // Held as void, so the object's enable_shared_from_this stays expired meanwhile.
    std::shared_ptr<void> held(static_cast<void*>(object),
                               [](void* p) { delete static_cast<T*>(p); });
    owner.Post([held]() mutable { held.reset(); });
  }
};

// Makes a T owned by the calling thread's loop.
template <class T, class... Args>
std::shared_ptr<T> Make_Thread_Owned(Args&&... args) {
  return std::shared_ptr<T>(new T(std::forward<Args>(args)...),
                            Owner_Thread_Deleter<T>{Message_Loop::Current().Handle()});
}

}  // namespace morvek::detail
