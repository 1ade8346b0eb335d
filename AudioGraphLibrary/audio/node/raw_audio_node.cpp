/*
 * Places decoded file audio on the timeline and copies the part under each block to the output.
 * Edits go through a pattern list held in a track object that is shared with the read-ahead
 * thread. Each block raises deviceInside, publishes its playhead, walks the active patterns and
 * lowers the flag again; the samples come from memory, from the file or from a ring. The position
 * advances only while the node plays.
 */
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
    // The pattern is built, decoding included, before Add is entered, and it uses the node's rate
    // at that moment.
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

// Linear search by key. The returned pointer shares ownership, so the pattern outlives a removal
// while the caller still works with it.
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
    // With an unknown key the result is null and the three output arguments keep their old values.
    if (auto pattern = Find(key)) {
        return pattern->GetWaveData(duration, sample_rate, channels);
    }
    return nullptr;
}

void RawAudioNode::rescaleSampleRate(int new_rate) {
    // Needs the old rate still in sampleRate, so this must come before prepareToPlay or
    // setSampleRate stores the new one.
    RescalePosition(new_rate);
    patterns.RescaleAll(new_rate);
}

void RawAudioNode::seek(double seconds) {
    ProcessorBase::seek(seconds);
    // Published at once, so the read-ahead thread can follow the jump without waiting for the next
    // block.
    track->playhead.store(position.load(std::memory_order_relaxed));
}

void RawAudioNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int samples = buffer.getNumSamples();
    buffer.clear();
    buffer.setNotClear();
    // Announced before any ring is taken, so the read-ahead thread frees none
    // this block holds.
    track->deviceInside.store(true);
    const int start = position.load(std::memory_order_relaxed);
    track->playhead.store(start, std::memory_order_relaxed);
    const auto& active = patterns.Acquire();
    // A stopped node has still published its playhead. The flag must be lowered on this exit too,
    // or the reader would go on seeing a block inside.
    if (!isPlaying()) {
        track->deviceInside.store(false);
        return;
    }
    const bool direct = track->direct.load(std::memory_order_relaxed);
    const int channels = std::min(buffer.getNumChannels(), 2);
    bool missing = false;
    for (const auto& entry : active) {
        RawAudioPattern& pattern = *entry.pattern;
        const int32_t play_start = pattern.playStart();
        const int32_t play_end = pattern.playEnd();
        // A window that only touches the block passes this test: one ending at 1000 against a
        // block starting at 1000 is dropped later, where to equals from.
        if (entry.muted || std::max(play_start, start) > std::min(play_end, start + samples)) {
            continue;
        }
        const CachedAudio* audio = pattern.AcquireAudio().current();
        const int32_t content_start = pattern.realStart();
        // The samples of the block under the play window, clipped to the copy.
        const int from = std::max({start, play_start, content_start});
        // Null audio counts as 0 frames, so to cannot exceed content_start and the pattern is
        // skipped before audio is dereferenced.
        const int to = std::min({start + samples, play_end, content_start + (audio != nullptr ? audio->frames() : 0)});
        if (to <= from || channels == 0) {
            continue;
        }
        // For a block at 1000 with 512 samples, content from 1200 and a window from 1300, from is
        // 1300: output starts at offset 300, the copy is read from frame 100, and at most 212
        // frames follow. With one channel both pointers name channel 0.
        float* out[2] = {buffer.getWritePointer(0, from - start),
                         buffer.getWritePointer(channels - 1, from - start)};
        const int64_t first = from - content_start;
        const int count = to - from;
        if (!audio->onDisk()) {
            for (int c = 0; c < channels; ++c) {
                std::copy_n(audio->buffer().getReadPointer(c, static_cast<int>(first)), count, out[c]);
            }
        } else if (direct) {
            for (int c = 0; c < channels; ++c) {
                audio->Read(c, first, count, out[c]);
            }
        } else {
            const AudioRing* ring = pattern.readAheadSlot().visible.load();
            if (ring == nullptr || !ring->Read(audio, first, count, out, channels)) {
                // The whole span becomes silent, including what an earlier pattern wrote there, as
                // a successful read would have replaced it too.
                for (int c = 0; c < channels; ++c) {
                    std::fill_n(out[c], count, 0.0f);
                }
                missing = true;
            }
        }
    }
    if (missing) {
        // Counts blocks, not patterns: several failed reads in one block add 1.
        track->missingBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    // Adds to the current value instead of storing start + samples, which would discard a seek
    // made during this block.
    position.fetch_add(samples, std::memory_order_relaxed);
    // Lowered last, after the final use of a ring.
    track->deviceInside.store(false);
}

}  // namespace audio
