/*
 * Passes work between threads through a mutex-guarded queue paired with an eventfd. Post adds and
 * signals; Take empties the queue and clears the signal; Close does the same and refuses later
 * posts.
 */
#include "loop/loop_mailbox.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace morvek::detail {

Loop_Mailbox::Loop_Mailbox() : wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Loop_Mailbox::~Loop_Mailbox() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool Loop_Mailbox::Post(Work& work) {
  std::lock_guard lock(mutex_);
  // Refused before the move, so the caller still owns the work.
  if (!open_) return false;
  queue_.push_back(std::move(work));
  Wake();
  return true;
}

void Loop_Mailbox::Wake() noexcept {
  if (wake_fd_ < 0) return;
  std::uint64_t one = 1;
  // A full counter (never in practice) is still readable, so the loop wakes anyway.
  [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

void Loop_Mailbox::Reset_Wake() noexcept {
  if (wake_fd_ < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
}

std::deque<Loop_Mailbox::Work> Loop_Mailbox::Take() {
  std::lock_guard lock(mutex_);
  // Cleared under the lock: a concurrent Post signals either before the swap or after this reset,
  // so no wake-up is lost.
  Reset_Wake();
  std::deque<Work> taken;
  taken.swap(queue_);
  return taken;
}

void Loop_Mailbox::Put_Back(std::deque<Work>& rest) {
  if (rest.empty()) return;
  std::lock_guard lock(mutex_);
  // Backwards, because push_front reverses: rest a, b before queued c gives a, b, c.
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) queue_.push_front(std::move(*it));
  rest.clear();
  Wake();
}

std::deque<Loop_Mailbox::Work> Loop_Mailbox::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  Reset_Wake();
  std::deque<Work> left;
  left.swap(queue_);
  return left;
}

}  // namespace morvek::detail
