/*
 * Turns SIGINT and SIGTERM into a flag for working loops to poll and a byte in a pipe that wakes a
 * waiting Message_Loop. Flag and pipe belong to the whole process, so one Interrupts object should
 * live at a time.
 */
#include "interrupts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "command_line.hpp"

namespace morvek::tool {
namespace {

std::atomic<bool> requested{false};
int wake_pipe[2] = {-1, -1};

extern "C" void On_Signal(int number) {
  requested = true;
  // write may change errno, which the interrupted code may be about to read.
  int saved = errno;
  if (wake_pipe[1] >= 0) {
    ssize_t written = ::write(wake_pipe[1], "x", 1);  // a full pipe is woken already
    (void)written;
  }
  errno = saved;
  std::signal(number, SIG_DFL);  // a second signal ends the process
}

}  // namespace

Interrupts::Interrupts() {
  requested = false;
  // Non-blocking at both ends: the handler cannot hang on a full pipe, and the draining loop stops
  // at an empty one.
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw Failure(std::string("cannot make a pipe: ") + std::strerror(errno));
  struct sigaction action {};
  action.sa_handler = On_Signal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

Interrupts::~Interrupts() {
  // Handlers go before the pipe is closed, so none writes to a closed descriptor.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (loop_ != nullptr) loop_->Unwatch(watch_);
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
  wake_pipe[0] = wake_pipe[1] = -1;
}

bool Interrupts::Requested() noexcept { return requested; }

int Interrupts::Wake_Fd() const noexcept { return wake_pipe[0]; }

void Interrupts::Quit_On_Request(Message_Loop& loop) {
  // The destructor uses this pointer, so the loop must outlive this object.
  loop_ = &loop;
  watch_ = loop.Watch_Fd(wake_pipe[0], [this](unsigned) {
    char drained[16];
    while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
    loop_->Quit();
  });
}

}  // namespace morvek::tool
