#include "tests/engine/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOC_COUNTER_OFF
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ALLOC_COUNTER_OFF
#endif

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

namespace alloc_counter {

long Allocations() {
    return g_allocations.load();
}

bool Counting() {
#ifdef ALLOC_COUNTER_OFF
    return false;
#else
    return true;
#endif
}

}  // namespace alloc_counter

#ifndef ALLOC_COUNTER_OFF
// GCC takes the malloc/free pair of a replaced operator new for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif
