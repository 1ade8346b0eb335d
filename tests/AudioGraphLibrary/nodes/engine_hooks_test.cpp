/*
 * Fires global notification hooks with and without a target, and checks that an empty hook is
 * skipped and a cleared one no longer reaches its old target. The hooks outlive a test, and the
 * targets refer to its local variables, so each test clears what it set before it ends.
 */
#include "audio/engine_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(EngineHooksTest, EmptyHooksAreSkippedAndAnEmptyAssignmentClears) {
    audio::NotifyPlayPosition(1.0);
    audio::NotifyRms(3, 0.5f, 0.25f);
    audio::NotifyMidiNote(60, true);
    EXPECT_FALSE(audio::PlayPositionCallback);

    double seen = -1.0;
    audio::PlayPositionCallback = [&seen](double seconds) { seen = seconds; };
    EXPECT_TRUE(audio::PlayPositionCallback);
    audio::NotifyPlayPosition(2.5);
    EXPECT_DOUBLE_EQ(seen, 2.5);

    audio::PlayPositionCallback = nullptr;
    audio::NotifyPlayPosition(4.0);
    EXPECT_DOUBLE_EQ(seen, 2.5);

    int id = 0;
    audio::SetRmsCallback([&id](int node, float, float) { id = node; });
    audio::NotifyRms(7, 0.0f, 0.0f);
    EXPECT_EQ(id, 7);
    audio::SetRmsCallback({});
    audio::NotifyRms(9, 0.0f, 0.0f);
    EXPECT_EQ(id, 7);
}

// The application clears hooks while the device thread may still fire them: a
// reassignment must never free a target that a call is still running.
TEST(EngineHooksTest, ReassigningWhileAnotherThreadFiresIsSafe) {
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::thread firing([&] {
        while (!stop.load()) {
            audio::NotifyPlayEnd();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // The target reads through this shared allocation, so a call outliving its target would
        // touch freed memory.
        auto counter = std::make_shared<std::atomic<long>*>(&calls);
        audio::PlayEndCallback = [counter] { (**counter)++; };
        audio::PlayEndCallback = nullptr;
    }
    // The count may be zero if each call met an empty hook, so it is not checked.
    stop = true;
    firing.join();
    SUCCEED() << calls.load() << " calls";
}

}  // namespace
