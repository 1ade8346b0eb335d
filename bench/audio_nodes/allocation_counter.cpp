/*
 * Stands in for the C allocation functions, bumping a counter and then passing each call on to
 * glibc. Count is the gate they share: it ignores calls while counting is off, adds to the main
 * total in the modes described in the header, and otherwise tries the thread's name for the second
 * total. Counters and switches are atomics shared by all threads, while the mark and the name
 * verdict belong to one thread. The start functions zero the total before they open the gate, and
 * Stop closes it before reading.
 */
#include "allocation_counter.h"

#include <sys/prctl.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

// glibc's own allocator entry points, which the replacements below hand on to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
std::atomic<bool> g_marked_only{false};
thread_local bool t_marked = false;

std::atomic<long> g_named_allocations{0};
std::atomic<bool> g_name_given{false};
char g_name[16] = {};
// Whether this thread has the name: -1 until asked, once, while counting.
thread_local signed char t_named = -1;

// Runs inside malloc, so it uses a stack buffer and a plain system call and allocates nothing
// itself. The verdict stays in t_named, so renaming a thread after its first check changes
// nothing.
bool Named() {
    if (t_named < 0) {
        char name[16] = {};
        prctl(PR_GET_NAME, name, 0, 0, 0);
        t_named = std::strncmp(name, g_name, sizeof(name)) == 0 ? 1 : 0;
    }
    return t_named == 1;
}

void Count() {
    if (!g_counting.load(std::memory_order_relaxed)) {
        return;
    }
    // A marked thread lands in the main total even if its name matches too.
    if (t_marked || !g_marked_only.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    } else if (g_name_given.load(std::memory_order_acquire) && Named()) {
        g_named_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

// The program's definitions take the place of the C library's for every caller,
// the shared libraries included (the dynamic linker finds the executable's first).
extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    Count();
    return __libc_realloc(memory, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    // With 8-byte pointers, 4 fails the first test and 24 the second (24 & 23 is 16). Refused
    // calls leave before Count and are not counted.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    Count();
    void* allocated = __libc_memalign(alignment, size);
    if (allocated == nullptr) {
        return ENOMEM;
    }
    *memory = allocated;
    return 0;
}

void* valloc(std::size_t size) {
    Count();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) {
    Count();
    return __libc_pvalloc(size);
}

}  // extern "C"

namespace allocation_counter {

void Start() {
    g_marked_only = false;
    g_allocations = 0;
    g_counting = true;
}

void StartOnMarkedThreads() {
    g_marked_only = true;
    g_allocations = 0;
    g_named_allocations = 0;
    g_counting = true;
}

void MarkCurrentThread() { t_marked = true; }

void AlsoCountThreadsNamed(const char* name) {
    // The last byte of g_name is never written and stays zero, ending a cut name. The release
    // store pairs with the acquire load in Count: a thread that sees the flag also sees the name.
    std::strncpy(g_name, name, sizeof(g_name) - 1);
    g_name_given.store(true, std::memory_order_release);
}

long NamedThreadsCount() { return g_named_allocations.load(); }

long Stop() {
    g_counting = false;
    return g_allocations.load();
}

}  // namespace allocation_counter
