#pragma once

#include <cstddef>

namespace quorvel {

// The C library's heap as the operating system sees it. A closed work's
// memory is freed inside the heap but stays the program's until the heap
// hands its free pages back; and every thread that allocates may get a heap
// (an arena) of its own, each keeping what it freed.
class HeapMemory {
public:
    // What the heap holds from the system, and what of it is in use.
    struct Usage {
        size_t held = 0;
        size_t in_use = 0;
    };

    // Once, first thing in main, before any thread starts: the worker threads
    // share a few arenas instead of one each.
    static void LimitArenas();
    // Hands the free pages of every arena back to the system, on the calling
    // thread (a few milliseconds for a large heap).
    static void ReturnFreed();
    static Usage Now();

    // Arenas the threads share besides the main one.
    static constexpr int kArenas = 4;
};

}  // namespace quorvel
