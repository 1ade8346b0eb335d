#pragma once

#include <chrono>

#if defined(__linux__)
#include <pthread.h>
#else
#include <mutex>
#endif

namespace audio {

// A lock whose holder, while a thread of higher priority waits for it, runs
// at the waiter's priority (on Linux, a priority-inheriting futex): a worker
// that lost its core inside a chain gets it back at once when the device
// needs the chain. Taking and leaving it never allocates. Left by the thread
// that took it.
class InheritingLock {
public:
    InheritingLock();
    ~InheritingLock();
    InheritingLock(const InheritingLock&) = delete;
    InheritingLock& operator=(const InheritingLock&) = delete;

    bool TryLock();
    void Lock();
    // False when the lock was not free within `wait`.
    bool LockWithin(std::chrono::microseconds wait);
    void Unlock();

private:
#if defined(__linux__)
    pthread_mutex_t mutex;
#else
    std::mutex mutex;
#endif
};

}  // namespace audio
