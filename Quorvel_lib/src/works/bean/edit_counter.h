#pragma once

#include <atomic>
#include <cstdint>

namespace quorvel {

// Counts edits made to list entries of one class through their own setters. The
// work's position caches remember the count they were built at and fall back to
// a plain scan when an entry was changed behind the work's back, so a direct
// setter never yields a stale answer.
template <typename Entry>
class EditCounter {
public:
    static void Bump() { Count().fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t Read() { return Count().load(std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t>& Count() {
        static std::atomic<std::uint64_t> count{0};
        return count;
    }
};

}  // namespace quorvel
