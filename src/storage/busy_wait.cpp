#include "storage/busy_wait.hpp"

#include <random>
#include <thread>

namespace morvek::detail {

int Busy_Wait_Handler(void* state, int attempts) {
  auto& wait = *static_cast<Busy_Wait*>(state);
  const auto now = std::chrono::steady_clock::now();
  if (attempts == 0) wait.since = now;
  if (now - wait.since >= kLockWaitLimit) return 0;  // give up: SQLITE_BUSY
  // Short polls first (a commit takes a few milliseconds), then somewhat longer ones;
  // the jitter keeps two waiters from polling in step.
  thread_local std::minstd_rand jitter(std::random_device{}());
  const int base_us = attempts < 20 ? 100 : attempts < 200 ? 500 : 1000;
  const int pause_us = base_us + static_cast<int>(jitter() % static_cast<unsigned>(base_us));
  std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
  return 1;  // try again
}

}  // namespace morvek::detail
