/*
 * Serves waveform samples and extremes from vectors held in memory. Both readers clip the asked
 * stretch to the channel's own length and ignore a channel that does not exist, so callers may ask
 * beyond either end.
 */
#include "works/bean/waveform_source.h"

#include <algorithm>
#include <utility>

namespace quorvel {

SampleVectorsWaveform::SampleVectorsWaveform(std::vector<std::vector<float>> channels)
    : channels_(std::move(channels)) {}

std::int64_t SampleVectorsWaveform::sample_count() const {
    return channels_.empty() ? 0 : static_cast<std::int64_t>(channels_.front().size());
}

void SampleVectorsWaveform::ReadSamples(int channel, std::int64_t from, int count, float* out) const {
    if (channel < 0 || channel >= channel_count()) {
        return;
    }
    const std::vector<float>& samples = channels_[static_cast<size_t>(channel)];
    const std::int64_t size = static_cast<std::int64_t>(samples.size());
    // The index into out keeps its offset from `from`: with from -2 and count 5 on a long channel,
    // samples 0 to 2 land in out[2] to out[4], and out[0] and out[1] stay as they were.
    for (std::int64_t j = std::max<std::int64_t>(from, 0); j < std::min(from + count, size); ++j) {
        out[j - from] = samples[static_cast<size_t>(j)];
    }
}

WaveformSource::Extremes SampleVectorsWaveform::ExtremesOf(int channel, std::int64_t from, std::int64_t to) const {
    Extremes extremes;
    if (channel < 0 || channel >= channel_count()) {
        return extremes;
    }
    const std::vector<float>& samples = channels_[static_cast<size_t>(channel)];
    const std::int64_t size = static_cast<std::int64_t>(samples.size());
    // Walks every sample of the stretch, so the cost grows with its length.
    for (std::int64_t j = std::max<std::int64_t>(from, 0); j < std::min(to, size); ++j) {
        extremes.lo = std::min(extremes.lo, samples[static_cast<size_t>(j)]);
        extremes.hi = std::max(extremes.hi, samples[static_cast<size_t>(j)]);
    }
    return extremes;
}

}  // namespace quorvel
