// Waiting for the loop's descriptors inside FLTK's wait.

#include "monitor/monitor_wait_step.hpp"

#include <FL/Fl.H>
#include <poll.h>
#include <sys/select.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "monitor/monitor_display.hpp"
#include "monitor/monitor_session.hpp"

namespace morvek::detail {
namespace {

// FLTK only needs to return from its wait; the loop learns the conditions from poll().
void Wake_Up(int /*fd*/, void* /*data*/) {}

// FLTK waits with select(), which cannot take descriptors at or above FD_SETSIZE; those
// are polled at this interval instead.
constexpr double High_Fd_Poll_Seconds = 0.01;

}  // namespace

void Monitor_Wait_Step::Wait(std::span<Fd_Wait> fds, std::chrono::milliseconds timeout) {
  if (!Monitor_Session::On_Toolkit_Thread() || !Monitor_Display_Alive()) {
    Poll_Fds(fds, timeout);
    return;
  }
  // Conditions already pending (a hang-up, an invalid descriptor) go straight back to the
  // loop; FLTK still gets to handle its waiting events.
  if (Poll_Fds(fds, std::chrono::milliseconds(0))) {
    Fl::check();
    return;
  }
  double seconds = static_cast<double>(timeout.count()) / 1000.0;
  std::vector<int> added;
  added.reserve(fds.size());
  for (const Fd_Wait& wait : fds) {
    if (wait.fd >= 0 && wait.fd < FD_SETSIZE) {
      Fl::add_fd(wait.fd, FL_READ | FL_EXCEPT, Wake_Up);
      added.push_back(wait.fd);
    } else if (wait.fd >= FD_SETSIZE) {
      seconds = std::min(seconds, High_Fd_Poll_Seconds);
    }
  }
  Fl::wait(seconds);
  for (int fd : added) Fl::remove_fd(fd);
  Poll_Fds(fds, std::chrono::milliseconds(0));
}

void Monitor_Wait_Step::After_Dispatch() {
  if (Monitor_Session::On_Toolkit_Thread() && Monitor_Display_Alive()) Fl::flush();
}

}  // namespace morvek::detail
