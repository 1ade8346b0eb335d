#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace audio {

// A process-wide event hook that an engine thread may fire while the GUI thread
// assigns or clears it. Firing never locks, waits or copies: it counts itself in,
// calls the current target and counts itself out. Assigning swaps the target in
// and waits (on the assigning thread) until no call of the old target is running,
// then frees it. A handler must not reassign its own hook.
template <typename Signature>
class EngineHook;

template <typename Result, typename... Args>
class EngineHook<Result(Args...)> {
public:
    using Function = std::function<Result(Args...)>;

    EngineHook() = default;
    EngineHook(const EngineHook&) = delete;
    EngineHook& operator=(const EngineHook&) = delete;
    ~EngineHook() { delete target_.load(); }

    // Move-assigns the target; an empty function clears the hook.
    EngineHook& operator=(Function function) {
        Function* next = function ? new Function(std::move(function)) : nullptr;
        Function* previous = target_.exchange(next);
        WaitForCalls();
        delete previous;
        return *this;
    }
    EngineHook& operator=(std::nullptr_t) { return *this = Function(); }

    explicit operator bool() const { return target_.load() != nullptr; }

    // Calls the target if one is set; an empty hook is skipped.
    void operator()(Args... args) const {
        calls_.fetch_add(1);
        if (Function* function = target_.load()) {
            (*function)(std::forward<Args>(args)...);
        }
        calls_.fetch_sub(1);
    }

private:
    void WaitForCalls() const {
        while (calls_.load() != 0) {
            std::this_thread::yield();
        }
    }

    std::atomic<Function*> target_{nullptr};
    mutable std::atomic<int> calls_{0};
};

}  // namespace audio
