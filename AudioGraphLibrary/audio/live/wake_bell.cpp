#include "audio/live/wake_bell.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#endif

namespace audio {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the bell's value is a futex word");

#if defined(__linux__)

namespace {

uint32_t* FutexWord(std::atomic<uint32_t>& value) { return reinterpret_cast<uint32_t*>(&value); }

}  // namespace

void WakeBell::WaitWhile(uint32_t seen) {
    syscall(SYS_futex, FutexWord(value), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeBell::WakeAll() { syscall(SYS_futex, FutexWord(value), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0); }

#else

void WakeBell::WaitWhile(uint32_t seen) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return value.load(std::memory_order_acquire) != seen; });
}

void WakeBell::WakeAll() {
    // The waiter checks the value under the mutex, so taking it here orders
    // the wake after a waiter's check.
    { std::lock_guard<std::mutex> lock(mutex); }
    changed.notify_all();
}

#endif

}  // namespace audio
