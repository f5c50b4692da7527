#pragma once
// Test access to a reading's private state: its identifier and changed flag, which only
// storage sets in the library, and its reset.

#include <cstdint>

#include "morvek/gps_reading.hpp"

namespace morvek::detail {

struct Reading_Peer {
  static void Set_Id(GPS_Reading& r, std::int32_t id) noexcept { r.Set_Id(id); }
  static void Clear_Changed(GPS_Reading& r) noexcept { r.Clear_Changed(); }
  static void Mark_Changed(GPS_Reading& r) noexcept { r.Mark_Changed(); }
  static void Reset(GPS_Reading& r) noexcept { r.Reset(); }
};

}  // namespace morvek::detail
