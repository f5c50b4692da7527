#pragma once
// Clock readings for the message loop: the real monotonic clock for timers, the local
// wall clock as a date serial, and whole-second arithmetic on date serials.

#include <cstdint>

namespace morvek::detail {

std::int64_t Real_Monotonic_Ms();
// The local date and time now, as a date serial to the whole second.
double Real_Local_Serial();
// A count of seconds since 1899-12-30 00:00:00 as a date serial, and back (rounded to
// the nearest second). Exact for whole seconds.
double Serial_From_Seconds(std::int64_t seconds);
std::int64_t Seconds_From_Serial(double serial);

}  // namespace morvek::detail
