#pragma once
// Counts the calling program's heap allocations through operator new, so that a test can
// show that a call allocates nothing. Replaces the global operator new and delete:
// include it in exactly one source file of a test program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace morvek::test {

inline std::atomic<std::size_t> allocation_count{0};

// Allocations made so far (by any thread).
inline std::size_t Allocations() { return allocation_count.load(); }

}  // namespace morvek::test

// The replacements pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++morvek::test::allocation_count;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#pragma GCC diagnostic pop
