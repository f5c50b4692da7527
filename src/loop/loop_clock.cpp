/*
 * Supplies time to the message loop, either from the system clocks or from a Manual_Clock that
 * moves only when told to. Date serials are converted to whole seconds for arithmetic and back
 * again. Advance steps the manual time from one due timer to the next, running callbacks on the
 * way, and works only while the loop uses that clock.
 */
#include "loop/loop_clock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include "morvek/message_loop.hpp"

namespace morvek {
namespace detail {
namespace {

constexpr std::int64_t Seconds_Per_Day = 86400;
// Days from 1899-12-30 to 1970-01-01.
constexpr std::int64_t Unix_Epoch_Serial = 25569;

}  // namespace

std::int64_t Real_Monotonic_Ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double Real_Local_Serial() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::int64_t local_seconds = static_cast<std::int64_t>(now) + local.tm_gmtoff;
  return Serial_From_Seconds(local_seconds + Unix_Epoch_Serial * Seconds_Per_Day);
}

double Serial_From_Seconds(std::int64_t seconds) {
  std::int64_t days = seconds / Seconds_Per_Day;
  std::int64_t rest = seconds % Seconds_Per_Day;
  // Division truncates toward zero, so this turns it into a floor: -1 second becomes day -1 with
  // 86399 seconds.
  if (rest < 0) {
    rest += Seconds_Per_Day;
    --days;
  }
  return static_cast<double>(days) + static_cast<double>(rest) / Seconds_Per_Day;
}

std::int64_t Seconds_From_Serial(double serial) {
  return static_cast<std::int64_t>(std::llround(serial * Seconds_Per_Day));
}

}  // namespace detail

Manual_Clock::~Manual_Clock() {
  // Existing is used because Current would create a loop just to detach from it.
  Message_Loop* loop = Message_Loop::Existing();
  if (loop != nullptr && loop->Clock() == this) Message_Loop::Use_Clock(nullptr);
}

double Manual_Clock::Now() const noexcept {
  return detail::Serial_From_Seconds(detail::Seconds_From_Serial(start_serial_) +
                                     elapsed_ms_ / 1000);
}

void Manual_Clock::Advance(double seconds) {
  // Written negated so that NaN returns here too.
  if (!(seconds > 0)) return;
  std::int64_t target = elapsed_ms_ + static_cast<std::int64_t>(std::llround(seconds * 1000));
  Message_Loop* loop = Message_Loop::Existing();
  while (loop != nullptr && loop->clock_ == this) {
    Message_Loop::Timer_Id id = loop->Earliest_Due(target);
    if (id == 0) break;
    Message_Loop::Timer& timer = loop->timers_.at(id);
    elapsed_ms_ = std::max(elapsed_ms_, timer.due_ms);
    // Rescheduled before the callback, without skipping ticks: a 1000 ms timer fires three times
    // in Advance(3.5) from zero.
    timer.due_ms += timer.interval_ms;
    auto callback = timer.callback;  // survives Remove_Timer from inside the tick
    (*callback)();
    loop->After_Dispatch();
  }
  // A callback may itself have advanced the clock past target; time must not go back.
  elapsed_ms_ = std::max(elapsed_ms_, target);
}

}  // namespace morvek
