#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {

// What an audio pattern's waveform is drawn from. The samples stay where they
// are held once (the audio engine's decoded copy); the pattern keeps only this
// handle, which answers a stretch's samples and, from peaks kept beside them,
// the extremes of any stretch. Immutable, so copies of a pattern share it.
class WaveformSource {
public:
    struct Extremes {
        float lo = 1.0f;
        float hi = -1.0f;
    };

    virtual ~WaveformSource() = default;

    // 1 or 2 for a waveform worth drawing.
    virtual int channel_count() const = 0;
    // Samples of each channel.
    virtual std::int64_t sample_count() const = 0;
    // Samples [from, from + count) of a channel into out; those outside the
    // source are left untouched.
    virtual void ReadSamples(int channel, std::int64_t from, int count, float* out) const = 0;
    // Extremes of samples [from, to) of a channel, clipped to the source; the
    // initial values (lo 1, hi -1) for an empty stretch.
    virtual Extremes ExtremesOf(int channel, std::int64_t from, std::int64_t to) const = 0;
};

// A waveform held as sample vectors, one per channel, all of the first's length.
class SampleVectorsWaveform : public WaveformSource {
public:
    explicit SampleVectorsWaveform(std::vector<std::vector<float>> channels);

    int channel_count() const override { return static_cast<int>(channels_.size()); }
    std::int64_t sample_count() const override;
    void ReadSamples(int channel, std::int64_t from, int count, float* out) const override;
    Extremes ExtremesOf(int channel, std::int64_t from, std::int64_t to) const override;

private:
    std::vector<std::vector<float>> channels_;
};

}  // namespace quorvel
