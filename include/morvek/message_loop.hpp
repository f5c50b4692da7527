#pragma once
// morvek::Message_Loop: the per-thread loop through which serial notifications and timer
// ticks arrive. Each thread has its own loop with its own descriptor watches and timers;
// nothing is delivered while the thread does not run it. Callbacks run one at a time on
// the thread, and may add or remove watches and timers (also their own) while they run.
//
// Example:
//   auto& loop = morvek::Message_Loop::Current();
//   loop.Run_Until([&] { return fixes >= 3; }, std::chrono::seconds(10));
//
// morvek::Manual_Clock replaces the thread's clock for tests: timers then fire only when
// the clock is advanced, and the receiver's date-time arithmetic reads the same clock.
//
// Toolkit hook: a GUI toolkit whose loop serves the process (FLTK's does) installs a
// Wait_Step on the thread that shows its windows. The loop then waits through it instead
// of poll(), so the toolkit handles its own events while the loop waits for its
// descriptors, and After_Dispatch lets it flush windows after every handler ran.
//
// Other threads: a loop and everything it watches belong to its thread. The one member
// another thread may call is Post, which queues work for the loop's thread; a
// Loop_Handle lets any thread post to a loop even after that loop's thread has ended.
//
// Callbacks that throw: the exception leaves the Run_For or Run_Until that ran them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>
#include "morvek/export.hpp"

namespace morvek {

class Manual_Clock;
class Message_Loop;
namespace detail {
class Loop_Mailbox;
}

// Descriptor conditions, as flags.
enum Fd_Event : unsigned {
  Fd_Readable = 1,  // data waiting
  Fd_Hangup = 2,    // the other end closed
  Fd_Error = 4      // an error condition or an invalid descriptor
};

// One descriptor the loop waits on; the wait step fills `ready` with Fd_Event flags.
struct MORVEK_EXPORT Fd_Wait {
  int fd;
  unsigned ready;
};

// Replaceable wait step (the toolkit hook). Installed per thread; not owned by the loop.
class MORVEK_EXPORT Wait_Step {
 public:
  virtual ~Wait_Step() = default;
  // Waits at most `timeout` (0 = do not block) until one of `fds` is readable, hung up or
  // in error, or until the toolkit has handled events; fills each `ready`. Returning
  // early with nothing ready is allowed: the loop then simply waits again.
  virtual void Wait(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout) = 0;
  // Called after every descriptor or timer callback the loop (or a Manual_Clock) ran.
  virtual void After_Dispatch() {}
};

// The plain wait: one poll() over `fds` for at most `timeout` (negative counts as 0),
// filling each `ready`; true when any descriptor is ready, false on a timeout or an
// interrupted wait. A Wait_Step may fall back to it.
MORVEK_EXPORT bool Poll_Fds(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout);

// A reference to one thread's loop that any thread may keep, copy and use, also after
// that thread and its loop have ended. An empty handle refers to no loop.
//
// Example (a worker hands its result to the thread that owns a window):
//   morvek::Loop_Handle owner = morvek::Message_Loop::Current().Handle();
//   std::thread([owner] { owner.Post([] { /* runs on the owner's thread */ }); }).detach();
class MORVEK_EXPORT Loop_Handle {
 public:
  Loop_Handle() noexcept = default;

  // Queues `callback` to run on the loop's thread during the loop's next pass (Run_For or
  // Run_Until), waking the loop if it waits. Safe from any thread, the loop's own
  // included. Callbacks run one at a time in the order they were posted. Returns false
  // when the loop has ended (its thread exited) or the handle is empty: the callback is
  // then destroyed on the calling thread without running. Work still queued when a loop
  // ends is destroyed without running, on the loop's thread.
  bool Post(std::function<void()> callback) const;
  // True on the loop's own thread while the loop exists.
  bool Is_Current() const noexcept;

  friend bool operator==(const Loop_Handle& a, const Loop_Handle& b) noexcept {
    return a.mailbox_ == b.mailbox_;
  }

 private:
  friend class Message_Loop;
  explicit Loop_Handle(std::shared_ptr<detail::Loop_Mailbox> mailbox) noexcept
      : mailbox_(std::move(mailbox)) {}
  std::shared_ptr<detail::Loop_Mailbox> mailbox_;
};

class MORVEK_EXPORT Message_Loop {
 public:
  using Watch_Id = std::uint64_t;  // never 0
  using Timer_Id = std::uint64_t;  // never 0
  using Fd_Callback = std::function<void(unsigned fd_events)>;
  using Timer_Callback = std::function<void()>;

  // The calling thread's loop, created on first use and destroyed when the thread ends.
  static Message_Loop& Current();
  // The calling thread's loop if it exists (nullptr before first use or after the
  // thread's loop has been destroyed during thread exit).
  static Message_Loop* Existing() noexcept;

  Message_Loop();
  ~Message_Loop();
  Message_Loop(const Message_Loop&) = delete;
  Message_Loop& operator=(const Message_Loop&) = delete;

  // Calls `callback` with Fd_Event flags whenever `fd` is readable, hung up or in error
  // (level-triggered: again on every pass while the condition holds). The loop does not
  // own the descriptor; unwatch it before closing it.
  Watch_Id Watch_Fd(int fd, Fd_Callback callback);
  void Unwatch(Watch_Id id) noexcept;  // unknown ids are ignored

  // A periodic timer: first tick `interval` after now, then every `interval`. A loop that
  // fell behind the real clock fires once and resumes from now; a Manual_Clock fires
  // every due tick in order. Interval at least 1 ms.
  Timer_Id Add_Timer(std::chrono::milliseconds interval, Timer_Callback callback);
  void Remove_Timer(Timer_Id id) noexcept;  // unknown ids are ignored
  std::size_t Timer_Count() const noexcept { return timers_.size(); }
  std::size_t Watch_Count() const noexcept { return watches_.size(); }

  // Runs the loop for `duration` of real time (descriptors are waited on in real time
  // even under a Manual_Clock), or until Quit.
  void Run_For(std::chrono::milliseconds duration);
  // Runs until `done` returns true (tested before the first wait and after every pass
  // of waiting and dispatching), `timeout` passes or Quit is called; returns the last
  // value of `done`.
  bool Run_Until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Makes the innermost running Run_For / Run_Until return after the current callback.
  void Quit() noexcept { quit_ = true; }

  // Thread-safe: queues `callback` for this loop's thread, as Loop_Handle::Post does.
  // Another thread may call it only while this loop exists; to reach a loop whose thread
  // may end, keep its Handle() instead.
  void Post(std::function<void()> callback);
  // A handle to this loop for any thread (see Loop_Handle).
  Loop_Handle Handle() const noexcept { return Loop_Handle(mailbox_); }

  // Installs a manual clock for the calling thread (nullptr restores the real clock).
  // The thread's timers restart from the new clock's present time. The clock must outlive
  // its installation (a Manual_Clock removes itself when destroyed on this thread).
  static void Use_Clock(Manual_Clock* clock);
  Manual_Clock* Clock() const noexcept { return clock_; }
  // Monotonic milliseconds of the thread's clock (timers are scheduled on it).
  std::int64_t Now_Ms() const;
  // The local date and time as a date serial (days since 1899-12-30), to the whole
  // second as the platform's clock gives it.
  double Now() const;

  // Installs the toolkit's wait step for this thread's loop (nullptr: plain poll()).
  void Set_Wait_Step(Wait_Step* step) noexcept { wait_step_ = step; }
  Wait_Step* Current_Wait_Step() const noexcept { return wait_step_; }

 private:
  friend class Manual_Clock;
  friend class Loop_Handle;
  struct Watch {
    int fd;
    std::shared_ptr<Fd_Callback> callback;
  };
  struct Timer {
    std::int64_t interval_ms;
    std::int64_t due_ms;
    std::shared_ptr<Timer_Callback> callback;
  };
  // Runs one wait-and-dispatch pass that waits until `deadline_ms` of real time at most.
  void Run_Once(std::int64_t deadline_real_ms);
  // Fires every real-clock timer due at or before `now_ms`, each at most once.
  void Fire_Due_Timers(std::int64_t now_ms);
  // The earliest due timer at or before `limit_ms` (0 when none).
  Timer_Id Earliest_Due(std::int64_t limit_ms) const;
  void Restart_Timers();
  void After_Dispatch();
  // Runs the work posted so far (not what those callbacks post in turn).
  void Run_Posted();

  std::map<Watch_Id, Watch> watches_;
  std::map<Timer_Id, Timer> timers_;
  std::shared_ptr<detail::Loop_Mailbox> mailbox_;
  std::uint64_t next_id_ = 1;
  Manual_Clock* clock_ = nullptr;
  Wait_Step* wait_step_ = nullptr;
  bool quit_ = false;
};

// A clock that moves only when told to: for tests of timers and timeouts that must not
// take real time. Time counts in whole milliseconds from the start serial.
class MORVEK_EXPORT Manual_Clock {
 public:
  // start_serial: the local date-time the clock starts at (days since 1899-12-30).
  explicit Manual_Clock(double start_serial = 36892.0) noexcept : start_serial_(start_serial) {}
  ~Manual_Clock();
  Manual_Clock(const Manual_Clock&) = delete;
  Manual_Clock& operator=(const Manual_Clock&) = delete;

  // Moves the clock forward by `seconds` (rounded to whole milliseconds; negative values
  // are ignored). When this clock is installed on the calling thread, every timer that
  // falls due is fired synchronously on this thread, in order of due time, with the clock
  // standing at that tick's time while it runs.
  void Advance(double seconds);
  std::int64_t Elapsed_Ms() const noexcept { return elapsed_ms_; }
  // The local date-time now, as a date serial (whole seconds are exact).
  double Now() const noexcept;

 private:
  double start_serial_;
  std::int64_t elapsed_ms_ = 0;
};

}  // namespace morvek
