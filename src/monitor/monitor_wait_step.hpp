#pragma once
// The toolkit hook of the Message_Loop on the thread that shows monitor windows: the loop
// waits inside FLTK's own wait, so window events are handled while the loop waits for
// its serial descriptors and timers, and windows are redrawn after every handler.

#include <chrono>
#include <span>

#include "morvek/message_loop.hpp"

namespace morvek::detail {

class Monitor_Wait_Step final : public Wait_Step {
 public:
  // Waits through Fl::wait with the loop's descriptors added as FLTK descriptors. Off the
  // toolkit's thread, or once the display went away, it waits with plain poll().
  void Wait(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout) override;
  // Redraws what the handler changed (Fl::flush).
  void After_Dispatch() override;
};

}  // namespace morvek::detail
