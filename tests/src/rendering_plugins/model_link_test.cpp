/*
 * Delivers replies through the model link and checks what reaches the curve caches of the current
 * work. The fixture builds one song and one fragment with constant pitch and energy frames. Each
 * test picks the current work through the shared UserWorkCenter, then reads the song's own caches,
 * so a write is seen even when no work is current.
 */
#include "models/rendering/plugins/current_work_model_link.h"

#include <gtest/gtest.h>

#include <thread>

#include "../../Quorvel_lib/scores/cache_fixture.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using testing::kEnergy;
using testing::kPitch;

class ModelLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fragment = testing::FragmentOf(*song.pattern, 0, {{200, song.note->identity()}}, 300);
        fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
        fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
        for (int i = 0; i < 400; ++i) {
            fragment->base_reply->add_f0s(220.0f);
            fragment->addition_reply->add_energy(0.5f);
        }
    }
    // The center is a process-wide singleton; without this reset the next test would start with
    // this fixture's work as the current one.
    void TearDown() override { Center()->SwitchCurrentWork(-1); }

    static UserWorkCenter* Center() { return Singleton<UserWorkCenter>::Instance(); }
    float Cached(int type) const { return song.work->CachedCurveValue(song.pattern->id, type, 500); }

    testing::CacheFixture song;
    std::shared_ptr<FragmentFeature> fragment;
    CurrentWorkModelLink link;
};

TEST_F(ModelLinkTest, WritesAndClearsTheCurrentWorksCaches) {
    Center()->SetCurrentWork(Center()->NewTemporaryId(), song.work);
    // A rendering thread delivers; the caches take their own lock.
    std::thread renderer([&] {
        link.ApplyBaseReply(*fragment);
        link.ApplyAdditionReply(*fragment);
    });
    renderer.join();
    // 220 Hz is MIDI note 57; the cache is expected to hold it half a semitone higher.
    EXPECT_FLOAT_EQ(Cached(kPitch), 57.5f);
    EXPECT_FLOAT_EQ(Cached(kEnergy), 0.5f);

    link.ClearFragmentPitchTail(*fragment);
    link.ClearFragmentEnergyTail(*fragment);
    // -1 is what a cache position reads when it holds no value.
    EXPECT_EQ(Cached(kPitch), -1.0f);
    EXPECT_EQ(Cached(kEnergy), -1.0f);
}

TEST_F(ModelLinkTest, WithoutACurrentWorkNothingHappens) {
    Center()->SwitchCurrentWork(-1);
    link.ApplyBaseReply(*fragment);
    link.ApplyAdditionReply(*fragment);
    EXPECT_EQ(Cached(kPitch), -1.0f);
    EXPECT_EQ(Cached(kEnergy), -1.0f);
}

}  // namespace
}  // namespace quorvel
