/*
 * Checks the scheduler's choices on a hand-filled RenderingState, without starting its thread or
 * any service. PickOrder plays the scheduler's part: it asks for a type, moves that queue's first
 * fragment to the running map and repeats until the queues are empty or the cap is reached.
 */
#include <gtest/gtest.h>

#include "models/rendering/work_rendering_scheduler.h"
#include "rendering_plugins/fragment_fixture.h"

namespace quorvel::testing {
namespace {

// The order in which the scheduler takes `singing` and `parameter` waiting
// fragments while nothing finishes: 'S' or 'P' per pick, up to the running cap.
QString PickOrder(int singing, int parameter) {
    RenderingState state;
    for (int i = 0; i < singing; ++i) {
        state.waiting[0].append(MakeQueuedFragment(100 + i, 1, 1));
    }
    for (int i = 0; i < parameter; ++i) {
        state.waiting[1].append(MakeQueuedFragment(200 + i, 2, 1));
    }
    WorkRenderingScheduler scheduler(state, nullptr);
    QString order;
    while (!scheduler.IsWaitingEmpty() && scheduler.RunningCount() < WorkRenderingScheduler::kRunningCap) {
        const int type = scheduler.PickTypeFair();
        const FragmentPtr fragment = state.waiting[type].takeFirst();
        // Moving the fragment here is what makes RunningCount grow and ends the loop at the cap.
        // The map is keyed by hash id, so the two queues use separate id ranges.
        state.running[type][fragment->HashId()] = fragment;
        order += type == 0 ? QLatin1Char('S') : QLatin1Char('P');
    }
    return order;
}

TEST(WorkRenderingSchedulerTest, PicksTheLongerQueueAndSingingOnTies) {
    // With 1 and 8, six parameter picks still leave 2 against 1, so singing gets no place.
    const struct {
        int singing;
        int parameter;
        const char* order;
    } cases[] = {
        {3, 5, "PPSPSP"},
        {7, 0, "SSSSSS"},
        {2, 2, "SPSP"},
        {0, 1, "P"},
        {1, 8, "PPPPPP"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(PickOrder(row.singing, row.parameter), QLatin1String(row.order))
            << row.singing << " singing, " << row.parameter << " parameter";
    }
}

TEST(WorkRenderingSchedulerTest, OnlyTheTwoTaskTypesMakeTasks) {
    RenderingState state;
    WorkRenderingScheduler scheduler(state, nullptr);
    const FragmentPtr fragment = MakeQueuedFragment(1, 1, 1);
    // The tasks are never handed to a thread pool, so the test owns and frees them.
    std::unique_ptr<QRunnable> singing(scheduler.CreateTask(0, fragment));
    std::unique_ptr<QRunnable> parameter(scheduler.CreateTask(1, fragment));
    EXPECT_NE(singing, nullptr);
    EXPECT_NE(parameter, nullptr);
    EXPECT_EQ(scheduler.CreateTask(2, fragment), nullptr);
}

}  // namespace
}  // namespace quorvel::testing
