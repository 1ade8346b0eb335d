#include "audio/node/raw_audio_node.h"

#include <glog/logging.h>

#include <algorithm>

namespace audio {

void RawAudioNode::prepareToPlay(double sample_rate, int maximum_block_size) {
    ProcessorBase::prepareToPlay(sample_rate, maximum_block_size);
    LOG(INFO) << "audio::RawAudioNode::prepareToPlay" << ", sample rate " << sample_rate;
}

int64_t RawAudioNode::addPattern(double real_start, double real_end, double play_start, double play_end,
                                 const std::string& path) {
    return patterns.Add(
        std::make_shared<RawAudioPattern>(real_start, real_end, play_start, play_end, path, getSampleRate()));
}

bool RawAudioNode::removePattern(int64_t key) { return patterns.Remove(key) >= 0; }

bool RawAudioNode::setPatternRange(int64_t key, double real_start, double real_end, double play_start,
                                   double play_end) {
    const bool found = patterns.WithPattern(key, [&](RawAudioPattern& pattern) {
        pattern.setRange(real_start, real_end, play_start, play_end);
    });
    if (!found) {
        LOG(INFO) << "Pattern " << key << " not found";
        return false;
    }
    patterns.Refresh();
    return true;
}

std::shared_ptr<RawAudioPattern> RawAudioNode::Find(int64_t key) {
    for (auto& pattern : patterns.Patterns()) {
        if (KeyOf(pattern.get()) == key) {
            return pattern;
        }
    }
    return nullptr;
}

void RawAudioNode::setPatternPitch(int64_t key, float semitones) {
    // Shifting takes a while; it runs outside the list's mutex.
    if (auto pattern = Find(key)) {
        pattern->SetPitch(semitones);
    } else {
        LOG(INFO) << "Not found pattern!";
    }
}

float RawAudioNode::getPatternPitch(int64_t key) {
    const auto pattern = Find(key);
    return pattern != nullptr ? pattern->getPitch() : 0.0f;
}

void RawAudioNode::setPatternMute(int64_t key, bool mute) { patterns.SetMuted(key, mute); }

double RawAudioNode::getPatternDuration(int64_t key) {
    if (auto pattern = Find(key)) {
        return pattern->realDuration();
    }
    LOG(INFO) << "Pattern " << key << " not found";
    return 0.0;
}

std::shared_ptr<const CachedAudio> RawAudioNode::getWaveData(int64_t key, double& duration, int& sample_rate,
                                                             int& channels) {
    if (auto pattern = Find(key)) {
        return pattern->GetWaveData(duration, sample_rate, channels);
    }
    return nullptr;
}

void RawAudioNode::rescaleSampleRate(int new_rate) {
    RescalePosition(new_rate);
    patterns.RescaleAll(new_rate);
}

void RawAudioNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int samples = buffer.getNumSamples();
    buffer.clear();
    buffer.setNotClear();
    const auto& active = patterns.Acquire();
    if (!isPlaying()) {
        return;
    }
    const int start = position.load(std::memory_order_relaxed);
    const int channels = std::min(buffer.getNumChannels(), 2);
    for (const auto& entry : active) {
        RawAudioPattern& pattern = *entry.pattern;
        const int32_t play_start = pattern.playStart();
        const int32_t play_end = pattern.playEnd();
        if (entry.muted || std::max(play_start, start) > std::min(play_end, start + samples)) {
            continue;
        }
        const CachedAudio* audio = pattern.AcquireAudio().current();
        const RawAudioPattern::Buffer* source = audio != nullptr ? &audio->buffer() : nullptr;
        const int32_t content_start = pattern.realStart();
        // The samples of the block under the play window, clipped to the copy.
        const int from = std::max({start, play_start, content_start});
        const int to = std::min({start + samples, play_end,
                                 content_start + (source != nullptr ? source->getNumSamples() : 0)});
        if (to <= from) {
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            buffer.copyFrom(c, from - start, *source, c, from - content_start, to - from);
        }
    }
    position.fetch_add(samples, std::memory_order_relaxed);
}

}  // namespace audio
