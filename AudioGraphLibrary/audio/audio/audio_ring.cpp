#include "audio/audio/audio_ring.h"

#include "audio/audio/cached_audio.h"

#include <algorithm>

namespace audio {

AudioRing::AudioRing(int capacity) : capacity_(capacity), mask_(capacity - 1) {
    for (auto& channel : samples_) {
        channel = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(capacity));
        // Touched now, so the device's first copy finds the pages in place.
        for (int i = 0; i < capacity; ++i) {
            channel[static_cast<size_t>(i)].store(0.0f, std::memory_order_relaxed);
        }
    }
}

void AudioRing::Reset(std::shared_ptr<const CachedAudio> owner, int64_t from) {
    const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    owner_.store(owner.get(), std::memory_order_relaxed);
    start_.store(from, std::memory_order_relaxed);
    end_.store(from, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
    // The old copy goes only after no reader can take the ring for it.
    kept_ = std::move(owner);
}

void AudioRing::DropBefore(int64_t from) {
    const int64_t start = start_.load(std::memory_order_relaxed);
    const int64_t end = end_.load(std::memory_order_relaxed);
    from = std::min(from, end);
    if (from <= start) {
        return;
    }
    start_.store(from, std::memory_order_relaxed);
    // Orders the move before the writes that reuse the frames given up.
    std::atomic_thread_fence(std::memory_order_release);
}

void AudioRing::Append(const float* left, const float* right, int count) {
    const int64_t end = end_.load(std::memory_order_relaxed);
    count = static_cast<int>(std::min<int64_t>(count, start_.load(std::memory_order_relaxed) + capacity_ - end));
    const float* sides[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        std::atomic<float>* into = samples_[c].get();
        for (int i = 0; i < count; ++i) {
            into[(end + i) & mask_].store(sides[c][i], std::memory_order_relaxed);
        }
    }
    end_.store(end + std::max(count, 0), std::memory_order_release);
}

bool AudioRing::Read(const CachedAudio* audio, int64_t from, int count, float* const* out, int channels) const {
    const uint32_t sequence = sequence_.load(std::memory_order_acquire);
    if ((sequence & 1u) != 0 || owner_.load(std::memory_order_relaxed) != audio) {
        return false;
    }
    const int64_t end = end_.load(std::memory_order_acquire);
    if (from < start_.load(std::memory_order_relaxed) || from + count > end) {
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        const std::atomic<float>* side = samples_[std::min(c, 1)].get();
        float* into = out[c];
        for (int i = 0; i < count; ++i) {
            into[i] = side[(from + i) & mask_].load(std::memory_order_relaxed);
        }
    }
    // A writer that reused any of these frames moved the start (or reset the
    // ring) first; seeing its samples means seeing that too.
    std::atomic_thread_fence(std::memory_order_acquire);
    return sequence_.load(std::memory_order_relaxed) == sequence && start_.load(std::memory_order_relaxed) <= from;
}

}  // namespace audio
