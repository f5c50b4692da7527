#pragma once
// Resetting a plain value (a decoded update, an epoch) to its default state, cheaply.

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace morvek::detail {

// Copies a default-made T over `value`. The compiler's own copy or clearing of an object
// of a few hundred bytes is a "rep movs" or "rep stos", which costs four times the C
// library's memcpy at that size: a size it cannot see makes it call memcpy.
template <class T>
void Plain_Reset(T& value) noexcept {
  static_assert(std::is_trivially_copyable_v<T>);
  static const T blank{};
  static volatile std::size_t size = sizeof(T);
  std::memcpy(static_cast<void*>(&value), &blank, size);
}

}  // namespace morvek::detail
