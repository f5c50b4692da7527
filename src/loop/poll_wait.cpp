// The plain wait of a loop pass: one poll() over the loop's descriptors.

#include "morvek/message_loop.hpp"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace morvek {
namespace {

unsigned Events_From_Poll(short revents) {
  unsigned events = 0;
  // Flags accumulate: data still unread at a hangup gives Fd_Readable and Fd_Hangup together.
  if (revents & (POLLIN | POLLPRI)) events |= Fd_Readable;
  if (revents & POLLHUP) events |= Fd_Hangup;
  if (revents & (POLLERR | POLLNVAL)) events |= Fd_Error;
  return events;
}

}  // namespace

bool Poll_Fds(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout) {
  std::vector<pollfd> polled(fds.size());
  for (std::size_t i = 0; i < fds.size(); ++i) polled[i] = pollfd{fds[i].fd, POLLIN | POLLPRI, 0};
  // The upper bound, about 12 days, keeps the 64-bit count within poll's int; zero stops a
  // negative timeout from waiting forever.
  int wait_ms = static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 0, 1 << 30));
  // Returns without touching any ready field, so callers must set them to 0 beforehand, as
  // Run_Once does.
  if (::poll(polled.data(), polled.size(), wait_ms) <= 0) return false;
  bool any = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    fds[i].ready = Events_From_Poll(polled[i].revents);
    any = any || fds[i].ready != 0;
  }
  return any;
}

}  // namespace morvek
