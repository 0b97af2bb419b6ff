#pragma once
// Counts heap allocations, so a test can check that steady frames make none. Include it in
// exactly one source of a test binary: it replaces the global operator new and delete.
// Under AddressSanitizer the sanitizer's own allocator stays in place and nothing is counted,
// unless the test defines TILETRIO_COUNT_UNDER_ASAN before including this header.
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) && !defined(TILETRIO_COUNT_UNDER_ASAN)
#define TILETRIO_COUNT_ALLOCATIONS 0
#else
#define TILETRIO_COUNT_ALLOCATIONS 1
#endif

namespace test_support {
inline std::atomic<long> gAllocations{0};
/// Allocations made so far by this process (0 forever when not counted).
inline long AllocationCount() { return gAllocations.load(); }
}  // namespace test_support

#if TILETRIO_COUNT_ALLOCATIONS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++test_support::gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
