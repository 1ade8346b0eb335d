/*
 * Stresses the curve caches of one work from two threads: a writer merges and clears a fragment
 * while the main thread reads and resets the same pattern.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "cache_fixture.h"

namespace quorvel {
namespace {

using namespace quorvel::testing;

// One rendering thread merging while the GUI thread paints and applies.
TEST(RenderedCurveCachesThreadTest, MergingAndReadingDoNotRace) {
    CacheFixture song;
    // The fragment and its replies are filled before the writer starts, so both threads share just
    // the work and the pattern.
    auto fragment = FragmentOf(*song.pattern, 0, {{200, song.note->identity()}}, 500);
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    for (int i = 0; i < 600; ++i) {
        fragment->base_reply->add_f0s(220.0f + i);
        fragment->addition_reply->add_energy(0.001f * i);
    }
    AddPredictedPhone(*fragment->base_reply, 0.0f);
    AddPredictedPhone(*fragment->base_reply, 0.9f);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 200; ++round) {
            song.work->MergeFragmentPitch(fragment);
            song.work->MergeFragmentEnergy(fragment);
            song.work->ClearFragmentPitchTail(fragment);
            song.work->ClearFragmentEnergyTail(fragment);
            song.work->ResetParams();
        }
        done = true;
    });
    float sum = 0.0f;
    while (!done) {
        // The step of 7 is odd, so index % 2 alternates and both curves are read.
        for (int index = 0; index < 1921; index += 7) {
            sum += song.work->CachedCurveValue(song.pattern->id, index % 2, index);
        }
        song.work->ApplyCachedConsonants(song.pattern);
        song.work->ResetPitchCache(song.pattern->id);
    }
    // The lambda holds references to these locals, so the join has to come before they go out of
    // scope.
    writer.join();
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace quorvel
