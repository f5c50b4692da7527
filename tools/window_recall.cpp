/*
 * Calls `show` when SIGUSR1 arrives or Enter is pressed in the terminal. The signal handler only
 * writes a byte to a pipe, and the message loop sees it and makes the call outside the handler.
 * The pipe is shared by the whole process, so only one Window_Recall may exist at a time.
 */
#include "window_recall.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace morvek::tool {
namespace {

int recall_pipe[2] = {-1, -1};

extern "C" void On_Recall_Signal(int) {
  const int saved = errno;
  ssize_t written = ::write(recall_pipe[1], "x", 1);  // a full pipe is woken already
  (void)written;
  errno = saved;
}

void Drain(int fd) {
  char drained[64];
  while (::read(fd, drained, sizeof drained) > 0) {
  }
}

}  // namespace

Window_Recall::Window_Recall(Message_Loop& loop, std::function<void()> show)
    : loop_(loop), show_(std::move(show)) {
  // Non-blocking at both ends: the handler never waits on a full pipe, and Drain stops once it is
  // empty.
  if (::pipe2(recall_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    signal_ = loop_.Watch_Fd(recall_pipe[0], [this](unsigned) {
      // Emptying the pipe first merges several waiting signals into one call.
      Drain(recall_pipe[0]);
      show_();
    });
    struct sigaction action {};
    action.sa_handler = On_Recall_Signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
  }
  if (::isatty(STDIN_FILENO) == 1) {
    enter_ = loop_.Watch_Fd(STDIN_FILENO, [this](unsigned) {
      char typed[256];
      ssize_t n = ::read(STDIN_FILENO, typed, sizeof typed);
      if (n <= 0) {  // the end of the input (Ctrl-D): nothing more to listen to
        loop_.Unwatch(enter_);
        enter_ = 0;
        return;
      }
      for (ssize_t i = 0; i < n; ++i)
        if (typed[i] == '\n') {
          show_();
          break;
        }
    });
  }
}

Window_Recall::~Window_Recall() {
  // The handler goes before the pipe closes, or a late signal would write to a closed descriptor.
  std::signal(SIGUSR1, SIG_DFL);
  loop_.Unwatch(signal_);
  loop_.Unwatch(enter_);
  if (recall_pipe[0] >= 0) ::close(recall_pipe[0]);
  if (recall_pipe[1] >= 0) ::close(recall_pipe[1]);
  recall_pipe[0] = recall_pipe[1] = -1;
}

}  // namespace morvek::tool
