#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace quorvel {

namespace singleton_detail {

// A call for an instance after its owner has gone: writes the type to standard
// error and aborts in debug builds and where QUORVEL_ABORT_ON_LATE_SINGLETON is
// set (the tests do), so the late call is found instead of handed freed memory.
void ReportLateCall(const char* type_name);

}  // namespace singleton_detail

// One lazily created instance of T per process. The first call creates it under a
// per-class mutex; later calls only load the published pointer. The owner is a
// function-local static, so instances die in reverse order of creation at exit;
// from the owner's end on, Instance() returns null.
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
            Owner& owner = TheOwner();
            if (owner.gone) {
                singleton_detail::ReportLateCall(typeid(T).name());
                return nullptr;
            }
            owner.owned.reset(new T());
            existing = owner.owned.get();
            Published().store(existing, std::memory_order_release);
        }
        return existing;
    }

    Singleton() = delete;

private:
    struct Owner {
        std::unique_ptr<T> owned;
        bool gone = false;
        ~Owner() {
            gone = true;
            Published().store(nullptr, std::memory_order_release);
            owned.reset();
        }
    };

    static std::atomic<T*>& Published() {
        static std::atomic<T*> published{nullptr};
        return published;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static Owner& TheOwner() {
        static Owner owner;
        return owner;
    }
};

}  // namespace quorvel
