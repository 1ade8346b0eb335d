#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace audio {

// A window (start, end) of timeline samples that keeps end >= start. Each bound is a
// 32-bit value the audio thread reads while the editing side moves it; a block may
// see one bound moved and the other not yet.
class SampleWindow {
public:
    SampleWindow() = default;
    SampleWindow(int32_t start, int32_t end) { Set(start, end); }

    int32_t Start() const { return start_.load(std::memory_order_relaxed); }
    int32_t End() const { return end_.load(std::memory_order_relaxed); }
    int32_t Length() const { return End() - Start(); }

    // A start beyond the end moves the end to it.
    void SetStart(int32_t start) {
        start_.store(start, std::memory_order_relaxed);
        if (start > End()) {
            end_.store(start, std::memory_order_relaxed);
        }
    }
    // An end before the start moves the start to it.
    void SetEnd(int32_t end) {
        end_.store(end, std::memory_order_relaxed);
        if (end < Start()) {
            start_.store(end, std::memory_order_relaxed);
        }
    }
    // Start, then end, each with its rule.
    void Set(int32_t start, int32_t end) {
        SetStart(start);
        SetEnd(end);
    }
    // Both bounds in proportion to a new sample rate, rounded down.
    void Rescale(int new_rate, int old_rate) {
        Set(Scale(Start(), new_rate, old_rate), Scale(End(), new_rate, old_rate));
    }
    static int32_t Scale(int32_t position, int new_rate, int old_rate) {
        return old_rate > 0 ? static_cast<int32_t>(static_cast<int64_t>(position) * new_rate / old_rate)
                            : position;
    }

private:
    std::atomic<int32_t> start_{0};
    std::atomic<int32_t> end_{0};
};

}  // namespace audio
