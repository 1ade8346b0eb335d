#include "audio/live/inheriting_lock.h"

#if defined(__linux__)
#include <time.h>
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

bool InheritingLock::LockWithin(std::chrono::microseconds wait) {
    // A priority-inheriting lock's deadline is on the wall clock.
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    const long long nanoseconds = deadline.tv_nsec + static_cast<long long>(wait.count()) * 1000;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return pthread_mutex_timedlock(&mutex, &deadline) == 0;
}

void InheritingLock::Unlock() { pthread_mutex_unlock(&mutex); }

#else

InheritingLock::InheritingLock() = default;
InheritingLock::~InheritingLock() = default;

bool InheritingLock::TryLock() { return mutex.try_lock(); }

void InheritingLock::Lock() { mutex.lock(); }

bool InheritingLock::LockWithin(std::chrono::microseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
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
