#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace audio {

class CachedAudio;

// A stretch of one decoded copy's frames kept in memory for the device: the
// read-ahead thread writes it from the file, the device copies from it and
// never touches the file. One writer, one reader, no lock: the writer moves
// the stretch's start before it overwrites what lay there, and the reader
// checks after its copy that the stretch still held what it copied (a
// sequence check), so a copy the writer overtook is thrown away rather than
// played.
class AudioRing {
public:
    // Capacity in frames, a power of two.
    explicit AudioRing(int capacity);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    int capacity() const { return capacity_; }

    // Writer. Empties the ring and starts it at frame `from` of `owner`,
    // which the ring keeps alive meanwhile.
    void Reset(std::shared_ptr<const CachedAudio> owner, int64_t from);
    // Writer. Gives up the frames before `from` (within the stretch).
    void DropBefore(int64_t from);
    // Writer. Appends `count` frames of two channels at the stretch's end; no
    // more than the room left (capacity - frames held).
    void Append(const float* left, const float* right, int count);

    // Writer (or anyone, as a hint).
    const CachedAudio* owner() const { return owner_.load(std::memory_order_acquire); }
    int64_t start() const { return start_.load(std::memory_order_acquire); }
    int64_t end() const { return end_.load(std::memory_order_acquire); }

    // Reader. Copies frames [from, from + count) of `audio` to the channels of
    // out (one or two); false, with nothing usable in out, when the ring does
    // not hold them all.
    bool Read(const CachedAudio* audio, int64_t from, int count, float* const* out, int channels) const;

private:
    const int capacity_;
    const int64_t mask_;
    std::unique_ptr<std::atomic<float>[]> samples_[2];
    std::shared_ptr<const CachedAudio> kept_;  // writer only
    std::atomic<const CachedAudio*> owner_{nullptr};
    // Odd while a reset is under way.
    std::atomic<uint32_t> sequence_{0};
    // The frames held, [start, end).
    std::atomic<int64_t> start_{0};
    std::atomic<int64_t> end_{0};
};

}  // namespace audio

namespace audio {

// A pattern's ring as the read-ahead thread lends it to the device: `visible`
// is what the device reads, `owned` and the rest belong to the read-ahead
// thread alone.
struct RingSlot {
    std::atomic<AudioRing*> visible{nullptr};
    std::unique_ptr<AudioRing> owned;
    // The file's pages before this frame were handed back to the system.
    int64_t releasedBefore = 0;
};

}  // namespace audio
