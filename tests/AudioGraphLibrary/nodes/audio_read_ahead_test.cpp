#include "audio/audio/audio_read_ahead.h"
#include "audio/audio/audio_ring.h"
#include "audio/audio/cached_audio.h"
#include "audio/audio/transport_gate.h"
#include "audio/node/raw_audio_node.h"

#include "../media/media_test_support.h"
#include "node_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using audio::AudioReadAhead;
using audio::AudioRing;
using audio::CachedAudio;

// Frame i of side c holds c * 1e6 + i: every copy shows where it came from.
std::shared_ptr<const CachedAudio> Numbered(int frames) {
    return CachedAudio::Build(frames, [](int channel, int from, int count, float* out) {
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<float>(channel * 1000000 + from + i);
        }
    });
}

void AppendNumbered(AudioRing& ring, int64_t from, int count) {
    std::vector<float> left(static_cast<size_t>(count));
    std::vector<float> right(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        left[static_cast<size_t>(i)] = static_cast<float>(from + i);
        right[static_cast<size_t>(i)] = static_cast<float>(1000000 + from + i);
    }
    ring.Append(left.data(), right.data(), count);
}

// Whether the ring gives frames [from, from + count) of `audio`, each in place.
bool ReadsNumbered(const AudioRing& ring, const CachedAudio* audio, int64_t from, int count) {
    std::vector<float> left(static_cast<size_t>(count));
    std::vector<float> right(static_cast<size_t>(count));
    float* out[2] = {left.data(), right.data()};
    if (!ring.Read(audio, from, count, out, 2)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(left[static_cast<size_t>(i)], static_cast<float>(from + i)) << from + i;
        EXPECT_EQ(right[static_cast<size_t>(i)], static_cast<float>(1000000 + from + i)) << from + i;
    }
    return true;
}

TEST(AudioRingTest, GivesOnlyTheFramesItHoldsOfItsOwnCopyAcrossTheWrap) {
    const auto audio = Numbered(1000);
    const auto other = Numbered(1000);
    AudioRing ring(256);
    EXPECT_FALSE(ReadsNumbered(ring, audio.get(), 0, 16));  // never filled
    ring.Reset(audio, 100);
    AppendNumbered(ring, 100, 200);
    EXPECT_EQ(ring.end(), 300);
    EXPECT_TRUE(ReadsNumbered(ring, audio.get(), 100, 200));
    EXPECT_FALSE(ReadsNumbered(ring, audio.get(), 99, 16));   // before the start
    EXPECT_FALSE(ReadsNumbered(ring, audio.get(), 290, 16));  // past the end
    EXPECT_FALSE(ReadsNumbered(ring, other.get(), 100, 16));  // another copy (a pitch change)

    // Full: nothing more goes in until the start moves; then the frames wrap
    // round into the room given up.
    AppendNumbered(ring, 300, 100);
    EXPECT_EQ(ring.end(), 356);
    ring.DropBefore(250);
    EXPECT_FALSE(ReadsNumbered(ring, audio.get(), 240, 16));
    AppendNumbered(ring, 356, 150);
    EXPECT_EQ(ring.end(), 506);
    EXPECT_TRUE(ReadsNumbered(ring, audio.get(), 250, 256));

    // A locate starts it over elsewhere.
    ring.Reset(other, 700);
    EXPECT_FALSE(ReadsNumbered(ring, audio.get(), 300, 16));
    AppendNumbered(ring, 700, 64);
    EXPECT_TRUE(ReadsNumbered(ring, other.get(), 700, 64));
}

class ReadAheadTest : public ::testing::Test {
protected:
    std::string Stereo(double seconds, const std::string& name = "song.wav", int hz = 440) {
        const std::string path = dir.File(name);
        media_test::Run("ffmpeg -v error -y -f lavfi -i " +
                        media_test::Quote("aevalsrc=0.5*sin(" + std::to_string(hz) + "*2*PI*t)|0.25*sin(" +
                                          std::to_string(hz * 3 / 2) + "*2*PI*t):s=44100:d=" +
                                          std::to_string(seconds)) +
                        " " + media_test::Quote(path));
        return path;
    }
    // The node's left side over `blocks` blocks of 512 from where it is, the
    // reader topping up every few blocks as the device's pace would let it.
    std::vector<float> Play(audio::RawAudioNode& node, AudioReadAhead& reader, int blocks,
                            std::vector<float>* right) {
        std::vector<float> left;
        for (int done = 0; done < blocks; done += 16) {
            EXPECT_TRUE(reader.WaitPrimed());
            const auto part = nodes_test::Render(node, std::min(16, blocks - done), 512, right);
            left.insert(left.end(), part.begin(), part.end());
        }
        return left;
    }
    // The node's blocks from where it is against the file's frames from `at`.
    static void ExpectPlays(audio::RawAudioNode& node, const std::vector<float>& reference, int at, int blocks) {
        std::vector<float> right;
        const auto left = nodes_test::Render(node, blocks, 512, &right);
        for (size_t i = 0; i < left.size(); i += 37) {
            ASSERT_NEAR(left[i], reference[2 * (at + i)], 1e-4) << at + i;
            ASSERT_NEAR(right[i], reference[2 * (at + i) + 1], 1e-4) << at + i;
        }
    }
    media_test::TempDir dir;
};

TEST_F(ReadAheadTest, TheDevicePlaysTheFileFromTheRingsThroughLocatesAndWraps) {
    const std::string path = Stereo(8.0);
    const auto reference = media_test::ReferenceSamples(path, 44100, 2);
    AudioReadAhead reader;
    audio::RawAudioNode node;
    node.setSampleRate(44100);
    const int64_t key = node.addPattern(0.0, 8.0, 0.0, 8.0, path);
    reader.Add(node.readAheadTrack());
    node.start();
    const auto expect_song = [&](const std::vector<float>& left, const std::vector<float>& right, int at) {
        for (size_t i = 0; i < left.size(); i += 37) {
            ASSERT_NEAR(left[i], reference[2 * (at + i)], 1e-4) << at + i;
            ASSERT_NEAR(right[i], reference[2 * (at + i) + 1], 1e-4) << at + i;
        }
    };
    // Far beyond one ring's length (3 s), from the start.
    std::vector<float> right;
    const int blocks = 5 * 44100 / 512;
    expect_song(Play(node, reader, blocks, &right), right, 0);
    // A locate back, and one forward past everything read.
    right.clear();
    node.seek(1.0);
    expect_song(Play(node, reader, 64, &right), right, 44100);
    right.clear();
    node.seek(6.5);
    expect_song(Play(node, reader, 64, &right), right, 6 * 44100 + 22050);
    EXPECT_EQ(node.readAheadTrack()->missingBlocks.load(), 0);

    // A pitch change swaps the copy: the ring follows it.
    node.setPatternPitch(key, 2.0f);
    double duration = 0;
    int rate = 0;
    int channels = 0;
    const auto shifted = node.getWaveData(key, duration, rate, channels);
    std::vector<float> expected(2048);
    shifted->Read(0, 44100, 2048, expected.data());
    node.seek(1.0);
    const auto left = Play(node, reader, 4, &right);
    for (size_t i = 0; i < left.size(); i += 31) {
        ASSERT_EQ(left[i], expected[i]) << i;
    }
    EXPECT_EQ(node.readAheadTrack()->missingBlocks.load(), 0);
}

TEST_F(ReadAheadTest, FramesNotReadAheadPlaySilentAndAreCounted) {
    const std::string path = Stereo(1.0);
    audio::RawAudioNode node;
    node.setSampleRate(44100);
    node.addPattern(0.0, 1.0, 0.0, 1.0, path);
    // Rings expected but no reader filling them: the device must not read
    // the file itself.
    node.readAheadTrack()->direct.store(false);
    node.start();
    const auto left = nodes_test::Render(node, 3, 512);
    for (float sample : left) {
        ASSERT_EQ(sample, 0.0f);
    }
    EXPECT_EQ(node.readAheadTrack()->missingBlocks.load(), 3);
    // Outside every pattern nothing is missing.
    node.seek(5.0);
    nodes_test::Render(node, 2, 512);
    EXPECT_EQ(node.readAheadTrack()->missingBlocks.load(), 3);
}

TEST_F(ReadAheadTest, TracksSpreadOverTheReadersEachPlayTheirOwnFileAfterALocate) {
    AudioReadAhead reader(3);
    ASSERT_EQ(reader.readerCount(), 3);
    std::vector<std::unique_ptr<audio::RawAudioNode>> nodes;
    std::vector<std::vector<float>> references;
    for (int t = 0; t < 5; ++t) {
        const std::string path = Stereo(4.0, "tone" + std::to_string(t) + ".wav", 220 + 110 * t);
        references.push_back(media_test::ReferenceSamples(path, 44100, 2));
        nodes.push_back(std::make_unique<audio::RawAudioNode>());
        nodes.back()->setSampleRate(44100);
        nodes.back()->addPattern(0.0, 4.0, 0.0, 4.0, path);
        reader.Add(nodes.back()->readAheadTrack());
        nodes.back()->start();
    }
    for (const auto& node : nodes) {
        node->seek(2.5);
    }
    EXPECT_TRUE(reader.WaitPrimed());
    for (size_t t = 0; t < nodes.size(); ++t) {
        ExpectPlays(*nodes[t], references[t], 2 * 44100 + 22050, 16);
        EXPECT_EQ(nodes[t]->readAheadTrack()->missingBlocks.load(), 0) << t;
    }
}

TEST_F(ReadAheadTest, TheGateHoldsTheTransportUntilTheRingsHoldTheNewPlace) {
    const std::string path = Stereo(4.0);
    const auto reference = media_test::ReferenceSamples(path, 44100, 2);
    AudioReadAhead reader(2);
    audio::RawAudioNode node;
    node.setSampleRate(44100);
    node.addPattern(0.0, 4.0, 0.0, 4.0, path);
    reader.Add(node.readAheadTrack());
    node.start();
    audio::TransportGate gate(reader);
    // One device block: whether it plays.
    const auto plays = [&gate] {
        const bool passes = gate.Passes();
        if (passes) {
            gate.EndBlock();
        }
        return passes;
    };
    EXPECT_TRUE(plays());

    // A locate: closed before the playheads move, whatever the rings hold,
    // until the generation asked for after they moved is primed.
    const auto limit = std::chrono::seconds(30);
    gate.Close(limit);
    node.seek(2.0);
    EXPECT_FALSE(plays());
    EXPECT_FALSE(plays());
    EXPECT_EQ(gate.heldBlocks(), 2);
    const uint64_t generation = reader.Prime();
    gate.Await(generation);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!plays() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(reader.primedGeneration(), generation);
    EXPECT_FALSE(gate.closed());
    // What the device plays once it passes is the new place, none of it missing.
    ExpectPlays(node, reference, 2 * 44100, 16);
    EXPECT_EQ(node.readAheadTrack()->missingBlocks.load(), 0);

    // A second locate while the first waits: the first's rings open nothing.
    gate.Close(limit);
    gate.Await(generation);
    gate.Close(limit);
    EXPECT_FALSE(plays());
    // A stop has nothing to wait for.
    gate.Open();
    EXPECT_TRUE(plays());
    // A disk too slow for the limit gets the song anyway.
    gate.Close(std::chrono::milliseconds(0));
    EXPECT_TRUE(plays());
    EXPECT_FALSE(gate.closed());
}

TEST(TransportGateTest, ALocateWaitsForTheBlockUnderWayBeforeThePlacesChange) {
    AudioReadAhead reader(1);
    audio::TransportGate gate(reader);
    std::atomic<bool> inside{false};
    std::atomic<bool> ended{false};
    std::thread device([&] {
        EXPECT_TRUE(gate.Passes());
        inside.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended.store(true);
        gate.EndBlock();
    });
    while (!inside.load()) {
        std::this_thread::yield();
    }
    gate.Close(std::chrono::seconds(30));
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(gate.Passes());
    device.join();
}

}  // namespace
