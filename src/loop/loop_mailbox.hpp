#pragma once
// The queue through which other threads hand work to one thread's message loop, with the
// eventfd that wakes the loop while it waits. Shared between the loop and every
// Loop_Handle, so it outlives the loop: once the loop has closed it, posts are refused.

#include <deque>
#include <functional>
#include <mutex>

namespace morvek::detail {

class Loop_Mailbox {
 public:
  using Work = std::function<void()>;

  Loop_Mailbox();
  ~Loop_Mailbox();
  Loop_Mailbox(const Loop_Mailbox&) = delete;
  Loop_Mailbox& operator=(const Loop_Mailbox&) = delete;

  // Queues `work` and wakes the loop; false (leaving `work` with the caller) once closed.
  bool Post(Work& work);
  // Everything queued so far, oldest first; resets the wake-up.
  std::deque<Work> Take();
  // Puts work that was taken but not run back at the front, in its order.
  void Put_Back(std::deque<Work>& rest);
  // Refuses further posts and returns what is still queued.
  std::deque<Work> Close();

  // Readable while work waits (-1 when no eventfd could be made: the loop then finds
  // the work at its next pass without being woken).
  int Wake_Fd() const noexcept { return wake_fd_; }

 private:
  void Wake() noexcept;
  void Reset_Wake() noexcept;

  std::mutex mutex_;
  std::deque<Work> queue_;
  bool open_ = true;
  int wake_fd_ =
      -1;  // closed only with the mailbox, so a late poster never writes to a reused number
};

}  // namespace morvek::detail
