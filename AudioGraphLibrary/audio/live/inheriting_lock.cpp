/*
 * Implements the lock twice: on Linux over a pthread mutex with the priority-inheritance protocol,
 * elsewhere over std::mutex with no such request. TryLock, Lock and LockWithin take the same
 * mutex, so whichever succeeds is paired with one Unlock.
 */
#include "audio/live/inheriting_lock.h"

#if defined(__linux__)
#include <time.h>

#include <cerrno>
#else
#include <thread>
#endif

namespace audio {

#if defined(__linux__)

InheritingLock::InheritingLock() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

InheritingLock::~InheritingLock() { pthread_mutex_destroy(&mutex); }

bool InheritingLock::TryLock() { return pthread_mutex_trylock(&mutex) == 0; }

void InheritingLock::Lock() { pthread_mutex_lock(&mutex); }

namespace {

timespec After(clockid_t clock, std::chrono::microseconds wait) {
    timespec at{};
    clock_gettime(clock, &at);
    // Whole seconds carry over, as tv_nsec must stay below 1000000000: 900000000 ns plus a wait of
    // 500000 us is 1400000000, so one second more and 400000000 ns.
    const long long nanoseconds = at.tv_nsec + static_cast<long long>(wait.count()) * 1000;
    at.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    at.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return at;
}

}  // namespace

bool InheritingLock::LockWithin(std::chrono::microseconds wait) {
    // On the steady clock where the system takes it for a priority-inheriting
    // lock, so a wall clock set back cannot stretch the wait.
    timespec deadline = After(CLOCK_MONOTONIC, wait);
    int result = pthread_mutex_clocklock(&mutex, CLOCK_MONOTONIC, &deadline);
    if (result == EINVAL) {
        // A deadline counts on its own clock, so the fallback needs a new one from the wall
        // clock's present time.
        deadline = After(CLOCK_REALTIME, wait);
        result = pthread_mutex_timedlock(&mutex, &deadline);
    }
    return result == 0;
}

void InheritingLock::Unlock() { pthread_mutex_unlock(&mutex); }

#else

InheritingLock::InheritingLock() = default;
InheritingLock::~InheritingLock() = default;

bool InheritingLock::TryLock() { return mutex.try_lock(); }

void InheritingLock::Lock() { mutex.lock(); }

bool InheritingLock::LockWithin(std::chrono::microseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Tries before reading the clock, so a free lock is normally taken even with a zero wait.
    while (!mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

void InheritingLock::Unlock() { mutex.unlock(); }

#endif

}  // namespace audio
