#pragma once

#include "audio/ai/fragment.h"
#include "audio/util/sample_window.h"
#include "audio/util/snapshot_exchange.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

// The audible form of one singing pattern: its rendered fragments, cross-faded where
// neighbours overlap, under the pattern's volume curve. Everything is in samples at
// the pattern's rate; fragment and curve positions count from the content start.
class AISingerPattern {
public:
    // Scratch length; longer blocks are rendered in parts of this size.
    static constexpr int kChunk = 4096;

    AISingerPattern(double real_start, double real_end, double play_start, double play_end, int sample_rate);

    // Editing side (rendering threads, GUI thread).
    int64_t addFragment(std::shared_ptr<Fragment> fragment);
    bool removeFragment(int64_t id);
    void clearFragments();
    bool setRange(double real_start, double real_end, double play_start, double play_end);
    void setPlayRange(double start, double end);
    void setRealRange(double start, double end);
    void moveTo(double play_start);
    void SetVolumeCurve(int index, const std::vector<float>& values);
    void setSampleRate(int new_rate);

    // Audio side: adds the pattern's share of the block [start, start + count) to
    // both channels (the same signal on each).
    void process(int start, int count, float* left, float* right);

    int32_t playStart() const { return playRange.Start(); }
    int32_t playEnd() const { return playRange.End(); }
    int32_t realStart() const { return realRange.Start(); }
    int32_t realEnd() const { return realRange.End(); }
    int getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    // Blocks that more than two fragments met; they stay silent.
    int64_t overlapErrors() const { return overlapCount.load(std::memory_order_relaxed); }
    size_t volumeCurveSize();

private:
    using FragmentList = std::vector<std::shared_ptr<Fragment>>;
    using Curve = std::vector<float>;

    int32_t ToSamples(double seconds) const;
    void PublishFragments();
    // Mono mix of the fragments for pos .. pos + count - 1 (content positions).
    void mixFragments(const FragmentList& fragments, float* out, int pos, int count);
    static float CurveGain(const Curve& curve, double seconds);
    // True when every point CurveGain reads between the two times is 1, so the
    // gain there is exactly 1 (the curve as made, before any edit).
    static bool UnitGainBetween(const Curve& curve, double from_seconds, double to_seconds);

    SampleWindow playRange;
    SampleWindow realRange;
    std::vector<float> mixBuffer;
    std::vector<float> crossfadeBuffer;
    std::vector<float> stageBuffer;
    std::atomic<int> sampleRate;
    std::atomic<int64_t> overlapCount{0};

    std::mutex fragmentsMutex;
    FragmentList fragments;
    SnapshotExchange<FragmentList> playingFragments;

    std::mutex curveMutex;
    Curve volumeCurve;
    SnapshotExchange<Curve> playingCurve;
};

}  // namespace audio
