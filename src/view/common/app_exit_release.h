#pragma once

#include <functional>

namespace quorvel {

// A widget kept in a function-local static (Singleton<T>) outlives the
// application object, which frees the thread's timers, animations and platform
// windows on its way out: a timer or fade still running would later unregister
// itself from freed memory, a window still shown would be torn down without its
// platform. A member of this class runs its release step while the application
// still stands (one post routine serves them all), so the widget dies quietly
// whenever the program ends. One gone before then is forgotten.
// GUI thread only.
class AppExitRelease {
public:
    explicit AppExitRelease(std::function<void()> release);
    ~AppExitRelease();
    AppExitRelease(const AppExitRelease&) = delete;
    AppExitRelease& operator=(const AppExitRelease&) = delete;

private:
    // The application's end: every live member's release step.
    static void ReleaseAll();

    std::function<void()> release_;
};

}  // namespace quorvel
