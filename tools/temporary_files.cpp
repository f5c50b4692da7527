#include "temporary_files.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace morvek::tool {
namespace {

constexpr int Stopping_Signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t Slots = 4, Longest_Path = 4095;

struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[Longest_Path + 1] = {};
};
std::array<Slot, Slots> slots;
int guarded = 0;  // slots in use
struct sigaction earlier[std::size(Stopping_Signals)];
bool installed[std::size(Stopping_Signals)] = {};
struct sigaction earlier_xfsz;

extern "C" void Remove_Temporaries(int number) {
  const int saved = errno;
  for (Slot& slot : slots)
    if (slot.used) ::unlink(slot.path);
  errno = saved;
  // SA_RESETHAND gave the signal its default action back: raised again, it ends the
  // process as it would have without this handler once the handler returns.
  ::raise(number);
}

void Install() {
  struct sigaction action {};
  action.sa_handler = Remove_Temporaries;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : Stopping_Signals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(Stopping_Signals); ++i) {
    installed[i] = false;
    if (::sigaction(Stopping_Signals[i], nullptr, &earlier[i]) != 0) continue;
    // A signal the process was told to ignore (a background job's SIGINT, nohup's SIGHUP)
    // stays ignored; one with a handler of the command's own keeps it.
    if (earlier[i].sa_handler != SIG_DFL || (earlier[i].sa_flags & SA_SIGINFO) != 0) continue;
    installed[i] = ::sigaction(Stopping_Signals[i], &action, nullptr) == 0;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &earlier_xfsz);
}

void Restore() {
  for (std::size_t i = 0; i < std::size(Stopping_Signals); ++i)
    if (installed[i]) ::sigaction(Stopping_Signals[i], &earlier[i], nullptr);
  ::sigaction(SIGXFSZ, &earlier_xfsz, nullptr);
}

}  // namespace

int Guard_Temporary(const std::string& path) {
  if (path.size() > Longest_Path) return -1;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = slots[i];
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the mark
    slot.used = 1;
    if (guarded++ == 0) Install();
    return static_cast<int>(i);
  }
  return -1;
}

void Release_Temporary(int slot) noexcept {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size() || !slots[slot].used) return;
  slots[slot].used = 0;
  if (--guarded == 0) Restore();
}

}  // namespace morvek::tool
