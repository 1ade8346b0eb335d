#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace quorvel {

// One lazily created instance of T per process. The first call creates it under a
// per-class mutex; later calls only load the published pointer. The owning pointer
// is a function-local static, so instances die in reverse order of creation at exit.
template <typename T>
class Singleton {
public:
    static T* Instance() {
        T* existing = Published().load(std::memory_order_acquire);
        if (existing != nullptr) {
            return existing;
        }
        std::lock_guard<std::mutex> guard(Mutex());
        existing = Published().load(std::memory_order_relaxed);
        if (existing == nullptr) {
            Owner().reset(new T());
            existing = Owner().get();
            Published().store(existing, std::memory_order_release);
        }
        return existing;
    }

    Singleton() = delete;

private:
    static std::atomic<T*>& Published() {
        static std::atomic<T*> published{nullptr};
        return published;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::unique_ptr<T>& Owner() {
        static std::unique_ptr<T> owner;
        return owner;
    }
};

}  // namespace quorvel
