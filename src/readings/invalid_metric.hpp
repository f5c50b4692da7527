#pragma once
// The library's own error for an unknown distance or time metric.

namespace morvek::detail {

// Raises the library's invalid-metric error: 0x80040201, source "GPS_Reading Object".
[[noreturn]] void Raise_Invalid_Metric();

}  // namespace morvek::detail
