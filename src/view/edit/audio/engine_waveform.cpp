/*
 * Adapts the engine's decoded audio to the waveform interface, forwarding each query to the shared
 * copy and holding no samples itself. The channel count given at construction bounds what is
 * passed on.
 */
#include "view/edit/audio/engine_waveform.h"

#include <utility>

#include "audio/audio/cached_audio.h"

namespace quorvel {

EngineWaveform::EngineWaveform(std::shared_ptr<const audio::CachedAudio> audio, int channels)
    : audio_(std::move(audio)), channels_(channels) {}

std::int64_t EngineWaveform::sample_count() const { return audio_->frames(); }

void EngineWaveform::ReadSamples(int channel, std::int64_t from, int count, float* out) const {
    // A channel past the count leaves out unwritten.
    if (channel < channels_) {
        audio_->Read(channel, from, count, out);
    }
}

WaveformSource::Extremes EngineWaveform::ExtremesOf(int channel, std::int64_t from, std::int64_t to) const {
    // Here such a channel yields value-initialized extremes.
    if (channel >= channels_) {
        return {};
    }
    const audio::CachedAudio::Extremes extremes = audio_->ExtremesOf(channel, from, to);
    return {extremes.lo, extremes.hi};
}

}  // namespace quorvel
