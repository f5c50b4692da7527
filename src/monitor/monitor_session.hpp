#pragma once
// Which thread drives FLTK. FLTK's state is global to the process and not thread-safe,
// so monitor windows exist on one thread at a time: the first thread that makes one owns
// the toolkit until its last monitor window is gone. While it owns it, its Message_Loop
// waits through the toolkit's wait step (monitor_wait_step.hpp).

namespace morvek::detail {

class Monitor_Session {
 public:
  // Counts a new monitor window on the calling thread. The first one makes this thread
  // the toolkit's and installs the wait step on its loop. False (nothing counted) when
  // another thread owns the toolkit.
  static bool Attach_View();
  // Uncounts one; the last one removes the wait step (restoring the step it replaced) and
  // frees the toolkit for any thread.
  static void Detach_View() noexcept;
  // True on the thread that owns the toolkit.
  static bool On_Toolkit_Thread() noexcept;

  // Marks a toolkit callback running on the owner thread: widgets deleted meanwhile are
  // deleted when the outermost callback returns.
  class Callback_Scope {
   public:
    Callback_Scope() noexcept;
    ~Callback_Scope();
    Callback_Scope(const Callback_Scope&) = delete;
    Callback_Scope& operator=(const Callback_Scope&) = delete;
    static bool Inside() noexcept;
  };
};

}  // namespace morvek::detail
