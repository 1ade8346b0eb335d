/*
 * Covers stopping and forgetting rendering work, and the stopwatch that times it. The shutdown
 * tests run against one fixed set of waiting and running fragments and check which ids are left,
 * whether the interruption flag is raised and what is logged. The release test clears table,
 * queues, running sets and cache in one call. The stopwatch tests check its return values and
 * totals, also with two threads using it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fragment_fixture.h"
#include "log_capture.h"
#include "models/rendering/plugins/reply_cache.h"
#include "models/rendering/plugins/wr_release_plugin.h"
#include "models/rendering/plugins/wr_shutdown_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"

namespace quorvel {
namespace {

using testing::MakeQueuedFragment;

// Three fragments wait for singing (tracks 1, 2, 1), two run (tracks 2, 1).
class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The arguments are hash id, pattern and track. Fragments 2 and 4 share pattern 20 on
        // track 2; the others are on track 1.
        waiting[0] = {MakeQueuedFragment(1, 10, 1), MakeQueuedFragment(2, 20, 2), MakeQueuedFragment(3, 11, 1)};
        running[0][4] = MakeQueuedFragment(4, 20, 2);
        running[1][5] = MakeQueuedFragment(5, 10, 1);
    }

    std::vector<std::uint64_t> WaitingIds() const {
        std::vector<std::uint64_t> ids;
        for (const auto& fragment : waiting.at(0)) {
            ids.push_back(fragment->HashId());
        }
        return ids;
    }

    WaitingQueues waiting;
    RunningSets running;
    std::atomic_bool flag{false};
    WRShutdownPlugin plugin;
};

TEST_F(ShutdownTest, FullInterruptionEmptiesEverythingAndRaisesTheFlag) {
    testing::LogCapture log;
    // No target given means everything is interrupted; this is the case that raises the flag.
    plugin.Shutdown({}, waiting, running, flag);
    EXPECT_TRUE(flag.load());
    EXPECT_TRUE(waiting.at(0).isEmpty());
    EXPECT_TRUE(running.at(0).empty());
    EXPECT_TRUE(running.at(1).empty());
    // The sets are emptied but their entries per task type stay, so at() keeps working afterwards.
    EXPECT_EQ(running.size(), 2u);
    EXPECT_EQ(log.Count("开始打断任务：打断全部"), 1);
}

TEST_F(ShutdownTest, TrackTargetWinsAndKeepsTheFlagDown) {
    testing::LogCapture log;
    // Both targets are given and the track decides: 1, 3 and 5 on track 1 go, while 2 and 4 stay
    // although they belong to pattern 20.
    plugin.Shutdown({{"target_track_id", qint64(1)}, {"target_pattern_id", qint64(20)}}, waiting, running, flag);
    EXPECT_FALSE(flag.load());
    EXPECT_EQ(WaitingIds(), std::vector<std::uint64_t>({2}));
    EXPECT_EQ(running.at(0).count(4), 1u);
    EXPECT_TRUE(running.at(1).empty());
    EXPECT_EQ(log.Count("开始打断任务：打断指定Track：1"), 1);
}

TEST_F(ShutdownTest, PatternTargetRemovesOnlyThatPattern) {
    testing::LogCapture log;
    // A track id of -1 counts as no track target, so the pattern id applies and removes 2 and 4.
    plugin.Shutdown({{"target_track_id", qint64(-1)}, {"target_pattern_id", qint64(20)}}, waiting, running, flag);
    EXPECT_FALSE(flag.load());
    EXPECT_EQ(WaitingIds(), std::vector<std::uint64_t>({1, 3}));
    EXPECT_TRUE(running.at(0).empty());
    EXPECT_EQ(running.at(1).count(5), 1u);
    EXPECT_EQ(log.Count("开始打断任务：打断指定Pattern：20"), 1);
}

TEST_F(ShutdownTest, UnknownTargetRemovesNothingButStillLogs) {
    testing::LogCapture log;
    plugin.Shutdown({{"target_track_id", qint64(99)}}, waiting, running, flag);
    EXPECT_EQ(waiting.at(0).size(), 3);
    EXPECT_EQ(log.Count("开始打断任务：打断指定Track：99"), 1);
}

TEST(ReleasePlugin, ForgetsCacheQueuesRunningAndTable) {
    FragmentTable table;
    table[PatternID{10, 1, 1, 10}] = {MakeQueuedFragment(1, 10, 1)};
    WaitingQueues waiting{{0, {MakeQueuedFragment(1, 10, 1)}}};
    RunningSets running{{1, {{2, MakeQueuedFragment(2, 10, 1)}}}};
    ReplyCache cache;
    cache.Put(ReplyCache::Key(1, 0), std::make_shared<QV::Singing::MetadataReply>());

    WRReleasePlugin::Release(table, waiting, running, cache);
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(waiting.at(0).isEmpty());
    EXPECT_TRUE(running.at(1).empty());
    EXPECT_EQ(cache.GetMetadata(1, 0), nullptr);
    // Harmless on an empty state.
    WRReleasePlugin::Release(table, waiting, running, cache);
}

TEST(StatisticsPlugin, AccumulatesWhileRunningAndResets) {
    WRStatisticsPlugin watch;
    // The return value tells whether the watch was running.
    EXPECT_FALSE(watch.Stop());
    watch.Start();
    watch.Start();  // a second start keeps the first start time
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(watch.Stop());
    // The bound is below the 20 ms slept, which leaves room for clock granularity.
    EXPECT_GE(watch.TotalMs(), 15);
    EXPECT_FALSE(watch.IsRunning());

    // False because the watch had already stopped, but the accumulated total is cleared all the
    // same.
    EXPECT_FALSE(watch.StopAndReset());
    EXPECT_EQ(watch.TotalMs(), 0);
    watch.Start();
    EXPECT_TRUE(watch.StopAndReset());
    EXPECT_EQ(watch.TotalMs(), 0);
}

TEST(StatisticsPlugin, StartAndStopFromTwoThreads) {
    WRStatisticsPlugin watch;
    std::thread stopper([&] {
        for (int i = 0; i < 2000; ++i) {
            watch.StopAndReset();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        watch.Start();
    }
    stopper.join();
    // The stopper may have finished before the last Start, leaving the watch running; this call
    // makes the final total 0 for any interleaving.
    watch.StopAndReset();
    EXPECT_EQ(watch.TotalMs(), 0);
}

}  // namespace
}  // namespace quorvel
