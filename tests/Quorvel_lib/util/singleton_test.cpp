/*
 * Checks that racing first calls build one shared instance, and that a call after the owner's end
 * either aborts or returns null, depending on an environment variable. The late calls run in child
 * processes, which report what they got through their exit code.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "util/singleton.h"

namespace {

std::atomic<int> g_constructed{0};

struct Counted {
    Counted() {
        // Widen the window in which a second thread could also construct.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++g_constructed;
    }
};

TEST(SingletonTest, ConcurrentFirstUseConstructsOnceAndSharesTheInstance) {
    constexpr int kThreads = 16;
    std::vector<Counted*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    // Holds the threads back until they have all been started, so that their first calls overlap.
    std::atomic<bool> go{false};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) {
            }
            seen[i] = quorvel::Singleton<Counted>::Instance();
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(g_constructed.load(), 1);
    for (Counted* instance : seen) {
        EXPECT_NE(instance, nullptr);
        EXPECT_EQ(instance, seen.front());
    }
    EXPECT_EQ(quorvel::Singleton<Counted>::Instance(), seen.front());
}

struct Late {};

// Registered before the first call, so it runs after the owner's end at exit.
void AskLateAndExitWithWhatCame() {
    // Exit code 3 stands for null and 4 for an instance. _Exit is used because this runs inside
    // exit(), which must not be entered again.
    std::_Exit(quorvel::Singleton<Late>::Instance() == nullptr ? 3 : 4);
}

void EndProgramAfterALateCall(bool checked) {
    if (!checked) {
        // Changes the environment of the death test's child process; the parent keeps the
        // variable.
        unsetenv("QUORVEL_ABORT_ON_LATE_SINGLETON");
    }
    std::atexit(AskLateAndExitWithWhatCame);
    quorvel::Singleton<Late>::Instance();
    std::exit(0);
}

TEST(SingletonDeathTest, LateCallAbortsWhereCheckedAndOtherwiseGetsNull) {
    // This style runs the test binary afresh for the child, so it does not inherit state from
    // threads or singletons of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv("QUORVEL_ABORT_ON_LATE_SINGLETON"), nullptr);
    EXPECT_DEATH(EndProgramAfterALateCall(true), "Singleton of .*Late.* asked for after its owner's end");
#ifdef NDEBUG
    EXPECT_EXIT(EndProgramAfterALateCall(false), ::testing::ExitedWithCode(3), "asked for after its owner's end");
#endif
}

}  // namespace
