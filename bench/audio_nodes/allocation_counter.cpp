#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
std::atomic<bool> g_marked_only{false};
thread_local bool t_marked = false;

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed) && (t_marked || !g_marked_only.load(std::memory_order_relaxed))) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace allocation_counter {

void Start() {
    g_marked_only = false;
    g_allocations = 0;
    g_counting = true;
}

void StartOnMarkedThreads() {
    g_marked_only = true;
    g_allocations = 0;
    g_counting = true;
}

void MarkCurrentThread() { t_marked = true; }

long Stop() {
    g_counting = false;
    return g_allocations.load();
}

}  // namespace allocation_counter
