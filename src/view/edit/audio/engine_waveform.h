#pragma once

#include <cstdint>
#include <memory>

#include "works/bean/waveform_source.h"

namespace audio {
class CachedAudio;
}

namespace quorvel {

// An audio pattern's waveform straight from the engine's decoded copy: the
// pattern shares the copy the engine plays instead of holding the samples again.
class EngineWaveform : public WaveformSource {
public:
    EngineWaveform(std::shared_ptr<const audio::CachedAudio> audio, int channels);

    int channel_count() const override { return channels_; }
    std::int64_t sample_count() const override;
    void ReadSamples(int channel, std::int64_t from, int count, float* out) const override;
    Extremes ExtremesOf(int channel, std::int64_t from, std::int64_t to) const override;

private:
    std::shared_ptr<const audio::CachedAudio> audio_;
    int channels_;
};

}  // namespace quorvel
