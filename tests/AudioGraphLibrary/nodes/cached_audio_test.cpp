/*
 * Stores two sides of generated noise in a cached copy and checks that it gives back the same
 * samples and the exact lowest and highest value of a range. The expected extremes come from a
 * plain scan of the source noise, compared without tolerance. The same comparison runs on a copy
 * kept on disk and on one kept in memory, so both must answer alike.
 */
#include "audio/audio/cached_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using audio::CachedAudio;

// Two sides of noise with a few spikes, so every extreme has one home.
std::vector<std::vector<float>> Noise(int frames) {
    // The fixed seed gives the same noise on each run, so a failing range can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<std::vector<float>> sides(2, std::vector<float>(static_cast<size_t>(frames)));
    for (auto& side : sides) {
        std::generate(side.begin(), side.end(), [&] { return value(random); });
    }
    // These two sit either side of a multiple of 64: the range 63..65 holds both, 64..128 only the
    // second. The spike at 16384 below needs more than 16384 frames.
    sides[0][63] = 0.9f;
    sides[0][64] = -0.95f;
    sides[1][frames - 1] = 0.99f;
    sides[1][16384] = -1.5f;  // beyond full scale, as decoders may give
    return sides;
}

std::shared_ptr<const CachedAudio> Store(const std::vector<std::vector<float>>& sides) {
    return CachedAudio::Build(static_cast<int>(sides[0].size()), [&](int channel, int from, int count, float* out) {
        std::copy_n(sides[static_cast<size_t>(channel)].begin() + from, count, out);
    });
}

void ExpectExtremesMatchAScan(const CachedAudio& cached, const std::vector<std::vector<float>>& sides) {
    const auto frames = static_cast<int64_t>(sides[0].size());
    std::mt19937 random(11);
    // Ranges are half open: 1024..16384 stops just short of the -1.5 spike, 16383..16385 includes
    // it. Others reach past either end or are empty.
    std::vector<std::pair<int64_t, int64_t>> ranges = {
        {0, frames}, {0, 1}, {63, 65}, {64, 128}, {60, 1100}, {1024, 16384}, {16383, 16385},
        {frames - 5, frames}, {frames - 1, frames + 50}, {-20, 3}, {10, 10},
    };
    for (int i = 0; i < 300; ++i) {
        const int64_t from = random() % frames;
        ranges.emplace_back(from, from + random() % 70000);
    }
    for (int channel = 0; channel < 2; ++channel) {
        const auto& side = sides[static_cast<size_t>(channel)];
        for (const auto& [from, to] : ranges) {
            // An empty range such as 10..10 leaves these start values, so the copy must answer lo
            // = 1 and hi = -1 for it.
            float lo = 1.0f;
            float hi = -1.0f;
            for (int64_t j = std::max<int64_t>(from, 0); j < std::min(to, frames); ++j) {
                lo = std::min(lo, side[static_cast<size_t>(j)]);
                hi = std::max(hi, side[static_cast<size_t>(j)]);
            }
            const CachedAudio::Extremes extremes = cached.ExtremesOf(channel, from, to);
            ASSERT_EQ(extremes.lo, lo) << channel << " " << from << ".." << to;
            ASSERT_EQ(extremes.hi, hi) << channel << " " << from << ".." << to;
        }
    }
}

TEST(CachedAudioTest, KeepsTheSamplesOnDiskAndAnswersExtremesExactly) {
    const auto sides = Noise(200003);
    const auto cached = Store(sides);
    EXPECT_TRUE(cached->onDisk());
    ASSERT_EQ(cached->frames(), 200003);
    EXPECT_EQ(cached->buffer().getSample(1, 200002), sides[1][200002]);
    EXPECT_EQ(cached->buffer().getSample(0, 12345), sides[0][12345]);
    std::vector<float> read(10, 7.0f);
    // Only frames 199998 to 200002 exist, so five of the ten asked for are read.
    EXPECT_EQ(cached->Read(1, 199998, 10, read.data()), 5);
    EXPECT_EQ(read[4], sides[1][200002]);
    EXPECT_EQ(read[5], 7.0f);  // past the end: untouched
    ExpectExtremesMatchAScan(*cached, sides);
}

TEST(CachedAudioTest, WithoutATemporaryFolderTheCopyStaysInMemory) {
    const char* previous = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string kept = previous != nullptr ? previous : "";
    setenv("TMPDIR", "/nonexistent/quorvel", 1);
    const auto sides = Noise(70000);
    const auto cached = Store(sides);
    // The variable belongs to the whole process, so it is put back before the checks; one that was
    // unset is removed, not left empty.
    previous != nullptr ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_FALSE(cached->onDisk());
    EXPECT_EQ(cached->buffer().getSample(0, 64), sides[0][64]);
    ExpectExtremesMatchAScan(*cached, sides);
}

}  // namespace
