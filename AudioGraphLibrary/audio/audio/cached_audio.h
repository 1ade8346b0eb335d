#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace audio {

// A decoded stereo copy of an audio file that stays on disk: the samples sit in
// an unlinked file of the temporary folder, mapped read-only, so the song's
// audio costs page cache rather than the program's own memory, and the kernel
// drops it again when the pattern goes. What the waveform needs is kept beside
// it in memory: the extremes of every block at a few block sizes, so the
// extremes of any stretch come from a handful of blocks and at most two short
// reads at its ends. Immutable once built, so any thread may read it.
class CachedAudio {
public:
    using Buffer = juce::AudioBuffer<float>;
    // Writes `count` samples of channel `channel` from frame `from` into out.
    using Fill = std::function<void(int channel, int from, int count, float* out)>;

    struct Extremes {
        float lo = 1.0f;
        float hi = -1.0f;
    };

    // Two channels of `frames` frames, written from `fill` a chunk at a time.
    // When no file can be made the copy is held in memory instead, and
    // NotifyDecodedAudioInMemory tells the program.
    static std::shared_ptr<const CachedAudio> Build(int frames, const Fill& fill);
    // For a copy made in memory, such as a shifted one; the buffer is released.
    static std::shared_ptr<const CachedAudio> FromBuffer(std::unique_ptr<Buffer> buffer);

    ~CachedAudio();
    CachedAudio(const CachedAudio&) = delete;
    CachedAudio& operator=(const CachedAudio&) = delete;

    // The samples as a buffer the device reads from; never written through.
    const Buffer& buffer() const { return view; }
    int frames() const { return view.getNumSamples(); }
    bool onDisk() const { return mapping != nullptr; }

    // Copies samples [from, from + count) of a channel, clipped to the copy;
    // returns how many it copied. Reads the file rather than the mapping, so
    // drawing a waveform does not pull the song into the program's memory.
    int Read(int channel, int64_t from, int count, float* out) const;
    // Hands the pages of frames [from, to) back to the system, both from the
    // page cache and from the mapping: they are read again from the file when
    // needed. Nothing for a copy in memory.
    void ReleasePages(int64_t from, int64_t to) const;
    // Asks the system to read frames [from, to) from the file in the
    // background, so a Read of them soon finds them in memory; returns at
    // once. Nothing for a copy in memory.
    void Prefetch(int64_t from, int64_t to) const;
    // Extremes of samples [from, to) of a channel, clipped to the copy; the
    // initial values (lo 1, hi -1) when nothing is left.
    Extremes ExtremesOf(int channel, int64_t from, int64_t to) const;

private:
    static constexpr int kLevels = 3;
    // A waveform asks for the extremes of at least a few hundred samples at a
    // time (shorter stretches it reads itself), so finer blocks would only
    // spare a short read at each end, at 8 bytes a channel each: at 512 a
    // song of 45 three-minute tracks keeps 13 MB of them instead of 95.
    static constexpr int kFinestBlock = 512;
    static constexpr int kLevelFactor = 8;

    struct Level {
        int64_t block = 0;
        std::array<std::vector<Extremes>, 2> channels;
    };

    CachedAudio() = default;
    void BuildLevels(int channel, const float* samples, int64_t from, int count);
    // Widens `extremes` by samples [from, to) of a channel, from blocks of
    // `level` and finer.
    void WidenBy(int level, int channel, int64_t from, int64_t to, Extremes& extremes) const;
    Extremes RawExtremes(int channel, int64_t from, int64_t to) const;

    Buffer view;
    std::unique_ptr<Buffer> memory;  // set when the copy could not go to disk
    int fd = -1;
    void* mapping = nullptr;
    size_t mappedBytes = 0;
    std::array<Level, kLevels> levels;
};

}  // namespace audio
