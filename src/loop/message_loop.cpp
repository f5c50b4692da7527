#include "morvek/message_loop.hpp"

#include <algorithm>
#include <deque>
#include <vector>

#include "loop/loop_clock.hpp"
#include "loop/loop_mailbox.hpp"

namespace morvek {
namespace {

// The thread's loop lives on the heap behind a plain pointer, so that objects destroyed
// late in thread exit can still ask whether a loop exists (Existing() then says no).
thread_local Message_Loop* tls_loop = nullptr;

struct Loop_Owner {
  ~Loop_Owner() {
    // Objects that the loop's end destroys (dropped posted work) must already find no loop.
    Message_Loop* loop = tls_loop;
    tls_loop = nullptr;
    delete loop;
  }
};
thread_local Loop_Owner tls_owner;

}  // namespace

Message_Loop& Message_Loop::Current() {
  if (tls_loop == nullptr) {
    tls_loop = new Message_Loop;
    (void)&tls_owner;  // registers the owner's destructor for this thread
  }
  return *tls_loop;
}

Message_Loop* Message_Loop::Existing() noexcept { return tls_loop; }

Message_Loop::Message_Loop() : mailbox_(std::make_shared<detail::Loop_Mailbox>()) {}

Message_Loop::~Message_Loop() {
  // From here on posts are refused; what was queued is destroyed without running, here on
  // the loop's thread.
  std::deque<detail::Loop_Mailbox::Work> dropped = mailbox_->Close();
  dropped.clear();
}

bool Loop_Handle::Post(std::function<void()> callback) const {
  return mailbox_ != nullptr && mailbox_->Post(callback);
}

bool Loop_Handle::Is_Current() const noexcept {
  Message_Loop* loop = Message_Loop::Existing();
  return mailbox_ != nullptr && loop != nullptr && loop->mailbox_ == mailbox_;
}

void Message_Loop::Post(std::function<void()> callback) { mailbox_->Post(callback); }

void Message_Loop::Run_Posted() {
  std::deque<detail::Loop_Mailbox::Work> work = mailbox_->Take();
  if (work.empty()) return;
  // Work left by a Quit or an exception runs at the next pass, in its order.
  struct Keep_The_Rest {
    detail::Loop_Mailbox& mailbox;
    std::deque<detail::Loop_Mailbox::Work>& rest;
    ~Keep_The_Rest() { mailbox.Put_Back(rest); }
  } keep{*mailbox_, work};
  while (!work.empty() && !quit_) {
    detail::Loop_Mailbox::Work callback = std::move(work.front());
    work.pop_front();
    callback();
    After_Dispatch();
  }
}

Message_Loop::Watch_Id Message_Loop::Watch_Fd(int fd, Fd_Callback callback) {
  Watch_Id id = next_id_++;
  watches_.emplace(id, Watch{fd, std::make_shared<Fd_Callback>(std::move(callback))});
  return id;
}

void Message_Loop::Unwatch(Watch_Id id) noexcept { watches_.erase(id); }

Message_Loop::Timer_Id Message_Loop::Add_Timer(std::chrono::milliseconds interval,
                                               Timer_Callback callback) {
  std::int64_t ms = std::max<std::int64_t>(interval.count(), 1);
  Timer_Id id = next_id_++;
  timers_.emplace(id,
                  Timer{ms, Now_Ms() + ms, std::make_shared<Timer_Callback>(std::move(callback))});
  return id;
}

void Message_Loop::Remove_Timer(Timer_Id id) noexcept { timers_.erase(id); }

std::int64_t Message_Loop::Now_Ms() const {
  return clock_ != nullptr ? clock_->Elapsed_Ms() : detail::Real_Monotonic_Ms();
}

double Message_Loop::Now() const {
  return clock_ != nullptr ? clock_->Now() : detail::Real_Local_Serial();
}

void Message_Loop::Use_Clock(Manual_Clock* clock) {
  Message_Loop& loop = Current();
  if (loop.clock_ == clock) return;
  loop.clock_ = clock;
  loop.Restart_Timers();
}

void Message_Loop::Restart_Timers() {
  std::int64_t now = Now_Ms();
  for (auto& [id, timer] : timers_) timer.due_ms = now + timer.interval_ms;
}

Message_Loop::Timer_Id Message_Loop::Earliest_Due(std::int64_t limit_ms) const {
  Timer_Id best = 0;
  std::int64_t best_due = 0;
  for (const auto& [id, timer] : timers_) {
    if (timer.due_ms > limit_ms) continue;
    if (best == 0 || timer.due_ms < best_due) {
      best = id;
      best_due = timer.due_ms;
    }
  }
  return best;
}

void Message_Loop::Fire_Due_Timers(std::int64_t now_ms) {
  while (Timer_Id id = Earliest_Due(now_ms)) {
    Timer& timer = timers_.at(id);
    timer.due_ms += timer.interval_ms;
    // The real clock does not replay ticks the loop was too busy to run.
    if (timer.due_ms <= now_ms) timer.due_ms = now_ms + timer.interval_ms;
    std::shared_ptr<Timer_Callback> callback = timer.callback;  // survives Remove_Timer
    (*callback)();
    After_Dispatch();
  }
}

void Message_Loop::After_Dispatch() {
  if (wait_step_ != nullptr) wait_step_->After_Dispatch();
}

void Message_Loop::Run_Once(std::int64_t deadline_real_ms) {
  if (clock_ == nullptr) Fire_Due_Timers(Now_Ms());
  if (quit_) return;

  std::int64_t now = detail::Real_Monotonic_Ms();
  std::int64_t wait_ms = std::max<std::int64_t>(deadline_real_ms - now, 0);
  if (clock_ == nullptr) {
    if (Timer_Id next = Earliest_Due(INT64_MAX))
      wait_ms = std::clamp<std::int64_t>(timers_.at(next).due_ms - now, 0, wait_ms);
  }

  std::vector<Fd_Wait> fds;
  std::vector<Watch_Id> ids;
  fds.reserve(watches_.size() + 1);
  for (const auto& [id, watch] : watches_) {
    fds.push_back(Fd_Wait{watch.fd, 0});
    ids.push_back(id);
  }
  // Work posted by other threads wakes the wait; it runs before the watches, so cleanup
  // posted for a watched descriptor removes its watch before the watch could run.
  if (mailbox_->Wake_Fd() >= 0) fds.push_back(Fd_Wait{mailbox_->Wake_Fd(), 0});
  if (wait_step_ != nullptr) {
    wait_step_->Wait(fds, std::chrono::milliseconds(wait_ms));
  } else {
    Poll_Fds(fds, std::chrono::milliseconds(wait_ms));
  }
  Run_Posted();

  for (std::size_t i = 0; i < ids.size() && !quit_; ++i) {
    if (fds[i].ready == 0) continue;
    // A callback before this one may have removed or replaced the watch.
    auto it = watches_.find(ids[i]);
    if (it == watches_.end() || it->second.fd != fds[i].fd) continue;
    std::shared_ptr<Fd_Callback> callback = it->second.callback;
    (*callback)(fds[i].ready);
    After_Dispatch();
  }

  if (clock_ == nullptr && !quit_) Fire_Due_Timers(Now_Ms());
}

void Message_Loop::Run_For(std::chrono::milliseconds duration) { Run_Until(nullptr, duration); }

bool Message_Loop::Run_Until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  quit_ = false;
  std::int64_t deadline = detail::Real_Monotonic_Ms() + std::max<std::int64_t>(timeout.count(), 0);
  bool result = done && done();
  while (!result && !quit_) {
    Run_Once(deadline);
    result = done && done();
    if (detail::Real_Monotonic_Ms() >= deadline) break;
  }
  quit_ = false;
  return result;
}

}  // namespace morvek
