#pragma once

#include "audio/audio/audio_ring.h"
#include "audio/audio/cached_audio.h"
#include "audio/util/sample_window.h"
#include "audio/util/snapshot_exchange.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace audio {

// The audible form of one imported-audio pattern: the whole file decoded at the
// engine rate, a pitch-shifted copy when transposed, and the windows that place it.
// Copies are built aside and swapped in whole, so a block never reads one that is
// being rebuilt. Both copies live in decoded cache files (CachedAudio): a song of
// many long audio tracks would not fit in memory otherwise.
class RawAudioPattern {
public:
    using Buffer = juce::AudioBuffer<float>;

    // What the audio thread reads: the copies and the pitch they belong to.
    struct Audio {
        std::shared_ptr<const CachedAudio> source;
        std::shared_ptr<const CachedAudio> pitched;
        float pitch = 0.0f;
        // The unshifted copy unless a pitch is set.
        const CachedAudio* current() const;
    };

    RawAudioPattern(double real_start, double real_end, double play_start, double play_end, std::string path,
                    int sample_rate);

    // Editing side.
    void SetPitch(float semitones);
    bool setRange(double real_start, double real_end, double play_start, double play_end);
    void setSampleRate(int new_rate);
    // The current copy for the waveform, with its length in seconds, its rate and
    // the channels worth drawing (the second only for a stereo file).
    std::shared_ptr<const CachedAudio> GetWaveData(double& duration, int& sample_rate, int& wave_channels);
    double realDuration() const;
    std::shared_ptr<const Buffer> currentBuffer();
    float getPitch();

    // Audio side, once per block.
    const Audio& AcquireAudio() { return audio.Acquire(); }

    // Read-ahead side: the copy that plays now, and the ring kept of it.
    std::shared_ptr<const CachedAudio> AudioForReadAhead() const { return std::atomic_load(&playing); }
    RingSlot& readAheadSlot() { return ring; }

    int32_t playStart() const { return playRange.Start(); }
    int32_t playEnd() const { return playRange.End(); }
    int32_t realStart() const { return realRange.Start(); }
    int32_t realEnd() const { return realRange.End(); }
    int getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    int getChannels() const { return channels; }
    const std::string& getPath() const { return path; }

private:
    // Decodes the file at `rate` into a stereo copy of `frames` frames (the file's
    // own length when negative); null when it cannot be decoded.
    std::shared_ptr<const CachedAudio> Decode(int rate, int64_t frames);
    std::shared_ptr<const CachedAudio> Shift(const CachedAudio& source, float semitones, int rate) const;
    std::shared_ptr<const CachedAudio> currentAudio();
    void PublishLocked(Audio next);

    SampleWindow playRange;
    SampleWindow realRange;
    std::atomic<int> sampleRate;
    int channels = 0;
    const std::string path;

    std::mutex mutex;  // serialises pitch and rate changes
    Audio edit;
    SnapshotExchange<Audio> audio;
    // The current copy, swapped atomically beside the snapshot for the
    // read-ahead thread, which must not wait for the mutex while a shift runs.
    std::shared_ptr<const CachedAudio> playing;
    RingSlot ring;
};

}  // namespace audio
