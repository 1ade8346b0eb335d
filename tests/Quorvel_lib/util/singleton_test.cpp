#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
