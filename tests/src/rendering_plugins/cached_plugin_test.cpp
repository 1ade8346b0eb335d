/*
 * Checks how a fragment is completed from cached replies before any rendering task is queued.
 * LoadCache takes the base, addition and wave parts from the cache or from the fragment itself,
 * applies the first two to the model and hands the wave to the engine. The fragment's ready flags
 * record which parts have been applied, and they keep repeated loads from doing the work twice.
 * Some tests pass the result on to the enqueue plugin, which queues just those fragments that are
 * still incomplete.
 */
#include "models/rendering/plugins/wr_cached_plugin.h"

#include <gtest/gtest.h>

#include "fragment_fixture.h"
#include "log_capture.h"
#include "models/rendering/plugins/reply_cache.h"
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"

namespace quorvel {
namespace {

using testing::FakeEngine;
using testing::FakeModel;

constexpr std::uint64_t kCacheId = 4242;

class CachedPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        fragment = testing::MakeSpanFragment(1.0, 5.0);
        // The engine is addressed with the third and fourth fields, so calls must arrive with node
        // 2 and pattern 5.
        fragment->SetPatternId(PatternID{7, 3, 2, 5});
        fragment->SetHashId(77);
        fragment->SetContentHash(kCacheId);
        base = std::make_shared<QV::Singing::MetadataReply>();
        addition = std::make_shared<QV::Singing::MetadataReply>();
        wave = std::make_shared<QV::Singing::WaveReply>();
        // Four bytes are enough, as the fake engine looks at nothing but whether the wave is
        // empty.
        wave->set_wavedata("RIFF");
    }

    // The second part of the key picks the reply: 0 for base, 1 for addition, 2 for wave.
    void FillCache() {
        cache.Put(ReplyCache::Key(kCacheId, 0), base);
        cache.Put(ReplyCache::Key(kCacheId, 1), addition);
        cache.Put(ReplyCache::Key(kCacheId, 2), wave);
    }

    FakeEngine engine;
    FakeModel model;
    WRCachedPlugin plugin{&engine, &model};
    ReplyCache cache;
    FragmentPtr fragment;
    std::shared_ptr<QV::Singing::MetadataReply> base;
    std::shared_ptr<QV::Singing::MetadataReply> addition;
    std::shared_ptr<QV::Singing::WaveReply> wave;
    int error = 0;
};

TEST_F(CachedPluginTest, FullyCachedFragmentIsCompleteAndAppliedOnce) {
    FillCache();
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    // The second load meets three ready flags, so the model counts and the engine's list must stay
    // at one.
    plugin.LoadCache(cache, *fragment, kCacheId, error);

    EXPECT_EQ(error, 0);
    EXPECT_EQ(fragment->base_reply, base);
    EXPECT_EQ(fragment->addition_reply, addition);
    // Handed over: the bytes stay in the cache alone.
    ASSERT_NE(fragment->wave_reply, nullptr);
    // The fragment needs a reply object of its own here: emptying the shared one would also wipe
    // the bytes the cache still holds.
    EXPECT_TRUE(fragment->wave_reply->wavedata().empty());
    EXPECT_EQ(cache.GetWave(kCacheId, 2), wave);
    EXPECT_EQ(model.base_applied, 1);
    EXPECT_EQ(model.addition_applied, 1);
    ASSERT_EQ(engine.added.size(), 1u);
    EXPECT_EQ(engine.added[0].node, 2);
    EXPECT_EQ(engine.added[0].pattern, 5);
    EXPECT_TRUE(fragment->IsBaseReady() && fragment->IsAdditionReady() && fragment->IsWaveReady());
    EXPECT_EQ(fragment->AudioFragmentId(), engine.added[0].fragment);

    // Follows the completed fragment one step further: with all parts ready the enqueue step logs
    // it as done and leaves the queue empty.
    testing::LogCapture log;
    WREnqueueTaskPlugin enqueue;
    WaitingQueues waiting;
    RunningSets running;
    enqueue.EmitFragmentToTaskQueue(0, waiting, running, fragment);
    EXPECT_TRUE(waiting[0].isEmpty());
    EXPECT_EQ(log.Count("已完成："), 1);
}

TEST_F(CachedPluginTest, MissingEntriesLeaveThePartsEmpty) {
    // A cache miss is no failure: the missing parts stay null and not ready, and `error` keeps its
    // 0.
    cache.Put(ReplyCache::Key(kCacheId, 0), base);
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(fragment->base_reply, base);
    EXPECT_TRUE(fragment->IsBaseReady());
    EXPECT_EQ(fragment->addition_reply, nullptr);
    EXPECT_EQ(fragment->wave_reply, nullptr);
    EXPECT_FALSE(fragment->IsAdditionReady());
    EXPECT_EQ(model.addition_applied, 0);
    EXPECT_TRUE(engine.added.empty());
    EXPECT_EQ(error, 0);
}

TEST_F(CachedPluginTest, RapAndPlainFragmentsNeverTakeEachOthersBaseReply) {
    cache.Put(ReplyCache::Key(kCacheId, 0), base);
    // Rap and plain replies share slot 0, so the lookup must also match the reply's type. A plain
    // reply under this key counts as a miss for a rap fragment.
    fragment->is_rap = true;
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(fragment->rap_reply, nullptr);
    EXPECT_EQ(fragment->base_reply, nullptr);
    EXPECT_FALSE(fragment->IsBaseReady());

    auto rap = std::make_shared<QV::Singing::RapMetadataReply>();
    cache.Put(ReplyCache::Key(kCacheId, 0), rap);
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(fragment->rap_reply, rap);

    // The reverse case: slot 0 now holds the rap reply, and a plain fragment asking with the same
    // id must not get it.
    auto plain = testing::MakeSpanFragment(1.0, 5.0);
    plugin.LoadCache(cache, *plain, kCacheId, error);
    EXPECT_EQ(plain->base_reply, nullptr);
    // This one application is the rap reply's, so ApplyBaseReply serves both kinds.
    EXPECT_EQ(model.base_applied, 1);
}

TEST_F(CachedPluginTest, HeldButUnappliedRepliesAreAppliedWithoutALookup) {
    // The base reply is present but not marked ready, while the addition is marked as applied
    // already. Loading must act on the flag and not on the mere presence of a reply.
    fragment->base_reply = base;
    fragment->addition_reply = addition;
    fragment->SetAdditionReady(true);
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(model.base_applied, 1);
    EXPECT_EQ(model.addition_applied, 0);
    EXPECT_TRUE(fragment->IsBaseReady());
    EXPECT_EQ(cache.size(), 0);
}

TEST_F(CachedPluginTest, RefusedWaveIsReportedAndHandedOverAgainNextTime) {
    FillCache();
    // The wave comes from the cache this time, so a refusal leaves an entry there to hand over
    // again on the next load.
    engine.refuse = true;
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(error, WRDeliveryTaskPlugin::kAudioRefusedError);
    EXPECT_FALSE(fragment->IsWaveReady());
    EXPECT_EQ(fragment->AudioFragmentId(), -1);

    // The caller's earlier code must not make accepted audio look refused.
    engine.refuse = false;
    // `error` still holds the refusal from the first call. Success has to be judged by what the
    // engine returns now, or the accepted wave would be left not ready.
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_TRUE(fragment->IsWaveReady());
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    // The fake doesn't record refused waves, so one entry means one accepted wave over three
    // loads.
    EXPECT_EQ(engine.added.size(), 1u);
    EXPECT_EQ(model.base_applied, 1);
}

// A wave the service sent that the engine refused (bytes no decoder reads) is
// not kept: the fragment is queued again, so its wave is asked for anew and a
// second refusal is reported by the task, instead of the fragment counting as
// complete and staying silent.
TEST_F(CachedPluginTest, AWaveTheEngineRefusedIsQueuedToBeFetchedAgain) {
    // The cache stays empty here, so the wave offered to the engine is the fragment's own. That is
    // the difference from the test before, where a refused wave could be taken from the cache
    // again.
    fragment->base_reply = base;
    fragment->addition_reply = addition;
    fragment->wave_reply = wave;
    engine.refuse = true;
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(error, WRDeliveryTaskPlugin::kAudioRefusedError);
    EXPECT_FALSE(fragment->IsWaveReady());
    EXPECT_EQ(fragment->wave_reply, nullptr);
    EXPECT_FALSE(WREnqueueTaskPlugin::IsComplete(*fragment));
    WREnqueueTaskPlugin enqueue;
    WaitingQueues waiting;
    RunningSets running;
    enqueue.EmitFragmentToTaskQueue(0, waiting, running, fragment);
    ASSERT_EQ(waiting[0].size(), 1);
    // The two metadata replies survive the refusal, so nothing but the wave is missing when the
    // fragment is queued again.
    EXPECT_EQ(fragment->base_reply, base);
    EXPECT_EQ(fragment->addition_reply, addition);
}

TEST_F(CachedPluginTest, ClosedEngineTakesNoWave) {
    FillCache();
    // The fake's AddFragment doesn't look at `closed`. The empty list below therefore shows that
    // the plugin asks IsClosed itself before handing over a wave.
    engine.closed = true;
    plugin.LoadCache(cache, *fragment, kCacheId, error);
    EXPECT_EQ(error, WRDeliveryTaskPlugin::kAudioRefusedError);
    EXPECT_TRUE(engine.added.empty());
    EXPECT_FALSE(fragment->IsWaveReady());
    EXPECT_TRUE(fragment->IsAdditionReady());
}

}  // namespace
}  // namespace quorvel
