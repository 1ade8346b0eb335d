#pragma once

#include <atomic>
#include <cstdint>

#if !defined(__linux__)
#include <condition_variable>
#include <mutex>
#endif

namespace audio {

// Wakes sleeping threads when its value moves on. Waking never blocks on
// Linux (a futex wake); elsewhere it takes a mutex its waiters hold only
// briefly.
class WakeBell {
public:
    uint32_t Value() const { return value.load(std::memory_order_seq_cst); }
    // Sleeps while the value is `seen`; may also return early.
    void WaitWhile(uint32_t seen);
    // Moves the value on without a call into the kernel: a thread going to
    // sleep afterwards with the old value returns at once.
    void Advance() { value.fetch_add(1, std::memory_order_seq_cst); }
    // Wakes every thread sleeping on an old value.
    void WakeAll();

private:
    std::atomic<uint32_t> value{0};
#if !defined(__linux__)
    std::mutex mutex;
    std::condition_variable changed;
#endif
};

}  // namespace audio
