/*
 * Wraps glibc's heap controls and counters; with another C library the calls do nothing and usage
 * stays zero.
 */
#include "platform/heap_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvel {

void HeapMemory::LimitArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void HeapMemory::ReturnFreed() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

HeapMemory::Usage HeapMemory::Now() {
    Usage usage;
#if defined(__GLIBC__)
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
#else
    const struct mallinfo info = mallinfo();
#endif
    // Blocks mapped outside the arenas count in both sums: arena 100, uordblks 60 and hblkhd 20
    // give held 120, in_use 80.
    usage.held = static_cast<size_t>(info.arena) + static_cast<size_t>(info.hblkhd);
    usage.in_use = static_cast<size_t>(info.uordblks) + static_cast<size_t>(info.hblkhd);
#endif
    return usage;
}

}  // namespace quorvel
