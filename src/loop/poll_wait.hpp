#pragma once
// One poll() over a loop's descriptors, shared by the plain wait and the toolkit's wait.

#include <chrono>
#include <span>

#include "morvek/message_loop.hpp"

namespace morvek::detail {

// Waits at most `timeout` (negative counts as 0) and fills each `ready` with Fd_Event
// flags; true when any descriptor is ready. A timeout or an interrupted wait gives false.
bool Poll_Fds(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout);

}  // namespace morvek::detail
