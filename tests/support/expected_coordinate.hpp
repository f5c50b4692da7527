#pragma once
// The receiver's coordinate arithmetic written out step by step, as reference for tests:
// ddmm.mmmm text value -> decimal degrees, in the 32-bit steps the decoder must take.

#include <cmath>
#include <cstdint>

namespace morvek::test {

inline float Expected_Coordinate(float ddmm) {
  float v = static_cast<float>(static_cast<double>(ddmm) / 100.0);
  auto d = static_cast<std::int16_t>(std::trunc(v));
  float m = static_cast<float>((static_cast<double>(v) - d) * 100.0 / 60.0);
  return static_cast<float>(d + static_cast<double>(m));
}

}  // namespace morvek::test
