#pragma once
// Waiting for a database lock that another connection (thread or process) holds.

#include <chrono>

namespace morvek::detail {

// How long a connection waits for a lock before the operation fails "database is locked".
inline constexpr std::chrono::seconds kLockWaitLimit{10};

// The busy handler of a connection (sqlite3_busy_handler). It polls often, every 0.1 to
// 2 ms with jitter, rather than with SQLite's own back-off to 100 ms sleeps: a writer
// that waits behind another one busy with a run of saves must take the lock in the short
// gap between two of them, or it starves. `state` is that connection's Busy_Wait.
struct Busy_Wait {
  std::chrono::steady_clock::time_point since{};
};
int Busy_Wait_Handler(void* state, int attempts);

}  // namespace morvek::detail
