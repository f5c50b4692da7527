#include "storage/busy_wait.hpp"

#include <atomic>
#include <random>
#include <thread>

namespace morvek::detail {
namespace {

std::atomic<std::chrono::milliseconds::rep> lock_wait_limit_ms{10'000};

}  // namespace

std::chrono::milliseconds Lock_Wait_Limit() noexcept {
  return std::chrono::milliseconds(lock_wait_limit_ms.load(std::memory_order_relaxed));
}

std::chrono::milliseconds Set_Lock_Wait_Limit(std::chrono::milliseconds limit) noexcept {
  return std::chrono::milliseconds(lock_wait_limit_ms.exchange(limit.count()));
}

int Busy_Wait_Handler(void* state, int attempts) {
  auto& wait = *static_cast<Busy_Wait*>(state);
  const auto now = std::chrono::steady_clock::now();
  if (attempts == 0) wait.since = now;
  if (now - wait.since >= Lock_Wait_Limit()) return 0;  // give up: SQLITE_BUSY
  // Short polls first (a commit takes a few milliseconds), then somewhat longer ones;
  // the jitter keeps two waiters from polling in step.
  thread_local std::minstd_rand jitter(std::random_device{}());
  const int base_us = attempts < 20 ? 100 : attempts < 200 ? 500 : 1000;
  const int pause_us = base_us + static_cast<int>(jitter() % static_cast<unsigned>(base_us));
  std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
  return 1;  // try again
}

}  // namespace morvek::detail
