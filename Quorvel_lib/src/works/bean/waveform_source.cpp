#include "works/bean/waveform_source.h"

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

class FirstChannelWaveform : public WaveformSource {
public:
    explicit FirstChannelWaveform(std::shared_ptr<const WaveformSource> source) : source_(std::move(source)) {}

    int channel_count() const override { return std::min(source_->channel_count(), 1); }
    std::int64_t sample_count() const override { return source_->sample_count(); }
    void ReadSamples(int channel, std::int64_t from, int count, float* out) const override {
        if (channel == 0) {
            source_->ReadSamples(0, from, count, out);
        }
    }
    Extremes ExtremesOf(int channel, std::int64_t from, std::int64_t to) const override {
        return channel == 0 ? source_->ExtremesOf(0, from, to) : Extremes{};
    }

private:
    std::shared_ptr<const WaveformSource> source_;
};

}  // namespace

std::shared_ptr<const WaveformSource> WaveformSource::FirstChannelOf(std::shared_ptr<const WaveformSource> source) {
    if (source == nullptr || source->channel_count() <= 1) {
        return source;
    }
    return std::make_shared<FirstChannelWaveform>(std::move(source));
}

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
    for (std::int64_t j = std::max<std::int64_t>(from, 0); j < std::min(to, size); ++j) {
        extremes.lo = std::min(extremes.lo, samples[static_cast<size_t>(j)]);
        extremes.hi = std::max(extremes.hi, samples[static_cast<size_t>(j)]);
    }
    return extremes;
}

}  // namespace quorvel
