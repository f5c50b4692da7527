#pragma once
// Waiting for a database lock that another connection (thread or process) holds.

#include <chrono>

namespace morvek::detail {

// How long an operation waits for a lock before it fails "database is locked": 10
// seconds. Set_Lock_Wait_Limit changes it for the whole process (tests shorten it to see
// the failure quickly) and returns the limit it replaces.
std::chrono::milliseconds Lock_Wait_Limit() noexcept;
std::chrono::milliseconds Set_Lock_Wait_Limit(std::chrono::milliseconds limit) noexcept;

// The busy handler of an SQLite connection (sqlite3_busy_handler). It polls often, every
// 0.1 to 2 ms with jitter, rather than with SQLite's own back-off to 100 ms sleeps: a
// writer that waits behind another one busy with a run of saves must take the lock in
// the short gap between two of them, or it starves. `state` is that connection's
// Busy_Wait.
struct Busy_Wait {
  std::chrono::steady_clock::time_point since{};
};
int Busy_Wait_Handler(void* state, int attempts);

}  // namespace morvek::detail
