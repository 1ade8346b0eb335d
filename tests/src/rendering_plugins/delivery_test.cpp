/*
 * Checks the last step of a rendering task, in which the replies on a fragment reach the model,
 * the engine and the cache. DeliveryTask first makes sure the fragment is still listed both as
 * running and in the fragment table, and drops the result otherwise. The fixture enters one
 * complete fragment in both places, and each test changes one condition from there. A first
 * argument of 0 delivers a singing task with its wave, and 1 delivers parameters alone.
 */
#include "models/rendering/plugins/wr_delivery_task_plugin.h"

#include <gtest/gtest.h>

#include "fragment_fixture.h"
#include "models/rendering/plugins/reply_cache.h"

namespace quorvel {
namespace {

using testing::FakeEngine;
using testing::FakeModel;

class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fragment = testing::MakeSpanFragment(1.0, 5.0);
        fragment->SetPatternId(PatternID{7, 3, 2, 5});
        // Two separate keys: the running map is keyed by the hash id 77, the reply cache by the
        // content hash 88.
        fragment->SetHashId(77);
        fragment->SetContentHash(88);
        fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
        for (float start : {0.0f, 0.1f, 0.2f, 0.3f, 0.38f, 1.0f, 2.0f, 2.5f, 3.0f, 3.5f}) {
            fragment->base_reply->add_predictedphones()->set_starttimeinsec(start);
        }
        fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
        fragment->wave_reply = std::make_shared<QV::Singing::WaveReply>();
        fragment->wave_reply->set_wavedata("RIFF");
        table[fragment->PatternId()] = {fragment};
        running[77] = fragment;
    }

    FakeEngine engine;
    FakeModel model;
    WRDeliveryTaskPlugin delivery{&engine, &model};
    FragmentTable table;
    std::map<std::uint64_t, FragmentPtr> running;
    ReplyCache cache;
    FragmentPtr fragment;
    int error = 0;
};

TEST_F(DeliveryTest, SingingDeliveryAppliesCachesAndAddsTheWave) {
    EXPECT_TRUE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    EXPECT_EQ(error, 0);
    // Delivery takes the fragment off the running map, so a test that delivers again must put an
    // entry back first.
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(model.base_applied, 1);
    EXPECT_EQ(model.addition_applied, 1);
    ASSERT_EQ(engine.added.size(), 1u);
    EXPECT_TRUE(fragment->IsWaveReady());
    // 100 is the first id the fake engine hands out.
    EXPECT_EQ(fragment->AudioFragmentId(), 100);
    // The engine holds the samples now: the state keeps a reply without bytes,
    // the cache the wave as it came.
    ASSERT_NE(fragment->wave_reply, nullptr);
    EXPECT_TRUE(fragment->wave_reply->wavedata().empty());
    ASSERT_NE(cache.GetWave(88, 2), nullptr);
    EXPECT_EQ(cache.GetWave(88, 2)->wavedata(), "RIFF");
    // The metadata reply is shared between cache and fragment, unlike the wave, where the fragment
    // ends up with an emptied reply of its own.
    EXPECT_EQ(cache.GetMetadata(88, 0), fragment->base_reply);
}

TEST_F(DeliveryTest, ParameterDeliveryNeverTouchesTheWave) {
    // The fragment does hold a wave reply here, so it is the task type and not a missing wave that
    // keeps the engine and the wave cache untouched.
    EXPECT_TRUE(delivery.DeliveryTask(1, table, running, cache, *fragment, error));
    EXPECT_TRUE(engine.added.empty());
    EXPECT_EQ(cache.GetWave(88, 2), nullptr);
    EXPECT_FALSE(fragment->IsWaveReady());
}

TEST_F(DeliveryTest, InterruptedOrReplacedFragmentsAreDropped) {
    // First case: the task is no longer listed as running, as after an interrupt, although the
    // table still has the fragment.
    running.clear();
    EXPECT_FALSE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    // Second case: the task is listed as running, but its pattern has no fragments any more. The
    // result is dropped, yet the running entry must still be cleared.
    table.clear();
    running[77] = fragment;
    EXPECT_FALSE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    EXPECT_TRUE(running.empty());
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(model.base_applied, 0);
    EXPECT_TRUE(engine.added.empty());
}

TEST_F(DeliveryTest, RefusedWaveIsAFailure) {
    engine.refuse = true;
    EXPECT_FALSE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    EXPECT_EQ(error, WRDeliveryTaskPlugin::kAudioRefusedError);
    EXPECT_FALSE(fragment->IsWaveReady());
    // Refused bytes must stay out of the cache, or a later request would load the same unusable
    // wave again.
    EXPECT_EQ(cache.GetWave(88, 2), nullptr);

    engine.refuse = false;
    engine.closed = true;
    // A fresh variable is needed because `error` already holds the refusal code and would pass the
    // check by itself. With `refuse` off, the closed engine is what must cause the failure.
    int closed_error = 0;
    EXPECT_EQ(delivery.DeliverWaveToAudio(*fragment, closed_error), -1);
    EXPECT_EQ(closed_error, WRDeliveryTaskPlugin::kAudioRefusedError);
}

TEST_F(DeliveryTest, ResplitTwinDoesNotAddTheAudioTwice) {
    // The twin is a distinct object with the same ids, and it alone sits in the table. Delivery
    // has to match by id and pass the ready flag and audio id on to it.
    auto twin = std::make_shared<FragmentFeature>(*fragment);
    table[fragment->PatternId()] = {twin};
    ASSERT_TRUE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    EXPECT_TRUE(twin->IsWaveReady());
    EXPECT_EQ(twin->AudioFragmentId(), fragment->AudioFragmentId());

    // A second task for the same content finds the twin delivered.
    auto late = std::make_shared<FragmentFeature>(*fragment);
    // The copy was made after delivery and so carries the ready flag; clearing it makes `late`
    // look like a task that just finished.
    late->SetWaveReady(false);
    running[77] = late;
    ASSERT_TRUE(delivery.DeliveryTask(0, table, running, cache, *late, error));
    EXPECT_EQ(engine.added.size(), 1u);
    EXPECT_EQ(late->AudioFragmentId(), twin->AudioFragmentId());
}

TEST_F(DeliveryTest, AudioTheCacheStepHandedOverWhileTheTaskRanIsNotAddedAgain) {
    // Another pattern of the same content was sung first; a later request's cache
    // step gave this still running fragment that audio.
    fragment->SetWaveReady(true);
    // 5 lies outside the ids the fake hands out, which start at 100, so finding it afterwards
    // proves that the earlier audio was kept.
    fragment->SetAudioFragmentId(5);
    ASSERT_TRUE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(engine.added.empty());
    EXPECT_EQ(fragment->AudioFragmentId(), 5);
    EXPECT_EQ(cache.GetWave(88, 2)->wavedata(), "RIFF");
    EXPECT_TRUE(fragment->wave_reply->wavedata().empty());
}

}  // namespace
}  // namespace quorvel
