/*
 * Edits a track's patterns by key and renders them block by block. The edit calls go through the
 * pattern list; processBlock acquires the active entries from it and lets each unmuted one that
 * overlaps the block process into the stereo pair. Source volume and record mode reach the audio
 * thread as relaxed atomics. processBlock moves the timeline position on after playing patterns,
 * but not in record mode.
 */
#include "audio/node/ai_singer_node.h"

#include <glog/logging.h>

#include <algorithm>

namespace audio {

namespace {

// MIDI-record voices play the piano's samples for these notes, a tone otherwise.
constexpr int kFirstRecordSample = 24;
constexpr int kLastRecordSample = 95;

}  // namespace

void AISingerNode::prepareToPlay(double sample_rate, int maximum_block_size) {
    ProcessorBase::prepareToPlay(sample_rate, maximum_block_size);
    voices.Prepare(sample_rate);
}

int64_t AISingerNode::addPattern(double real_start, double real_end, double play_start, double play_end) {
    // A pattern gets the node's rate at this moment; a later change reaches it through
    // rescaleSampleRate.
    return patterns.Add(
        std::make_shared<AISingerPattern>(real_start, real_end, play_start, play_end, getSampleRate()));
}

bool AISingerNode::removePattern(int64_t key) {
    const int index = patterns.Remove(key);
    if (index < 0) {
        LOG(INFO) << "Cannot find pattern " << key;
        return false;
    }
    LOG(INFO) << "patternID " << key << ", index " << index;
    return true;
}

bool AISingerNode::setPatternRange(int64_t key, double real_start, double real_end, double play_start,
                                   double play_end) {
    const bool found = patterns.WithPattern(key, [&](AISingerPattern& pattern) {
        pattern.setRange(real_start, real_end, play_start, play_end);
    });
    if (!found) {
        LOG(ERROR) << "Pattern not found " << key;
        return false;
    }
    patterns.Refresh();
    return true;
}

void AISingerNode::setPatternMute(int64_t key, bool mute) { patterns.SetMuted(key, mute); }

int64_t AISingerNode::addFragment(int64_t key, std::shared_ptr<Fragment> fragment) {
    int64_t id = -1;
    if (!patterns.WithPattern(key, [&](AISingerPattern& pattern) { id = pattern.addFragment(std::move(fragment)); })) {
        LOG(ERROR) << "Pattern not found " << key;
    }
    return id;
}

bool AISingerNode::removeFragment(int64_t key, int64_t fragment_id) {
    bool removed = false;
    if (!patterns.WithPattern(key, [&](AISingerPattern& pattern) { removed = pattern.removeFragment(fragment_id); })) {
        LOG(ERROR) << "Pattern not found " << key;
    }
    return removed;
}

void AISingerNode::clearFragments() {
    for (const auto& pattern : patterns.Patterns()) {
        pattern->clearFragments();
    }
}

void AISingerNode::setVolumeCurve(int64_t key, int index, const std::vector<float>& curve) {
    if (!patterns.WithPattern(key, [&](AISingerPattern& pattern) { pattern.SetVolumeCurve(index, curve); })) {
        LOG(INFO) << "Pattern not found " << key;
    }
}

void AISingerNode::setSourceVolume(float volume) {
    LOG(INFO) << "audio::AISingerNode::setSourceVolume" << ", volume " << volume;
    // 3.0 is stored as 2.0 and -1.0 as 0, whatever the log line above shows.
    sourceVolume.store(std::clamp(volume, 0.0f, 2.0f), std::memory_order_relaxed);
}

void AISingerNode::rescaleSampleRate(int new_rate) {
    RescalePosition(new_rate);
    patterns.RescaleAll(new_rate);
}

void AISingerNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    // A true result ends the block here, because the clear below would wipe out what was replayed.
    if (replayPrerendered(buffer)) {
        return;
    }
    const int samples = buffer.getNumSamples();
    buffer.clear();
    // clear() flags the buffer as silent, and JUCE skips gain changes on a flagged buffer; the
    // zeros stay, the flag goes.
    buffer.setNotClear();
    if (buffer.getNumChannels() < 2) {
        return;
    }
    if (midiRecordMode.load(std::memory_order_relaxed) == 1) {
        const PianoSampleTable::ReadScope table(PianoSampleTable::Instance());
        voices.Render(buffer, table, kFirstRecordSample, kLastRecordSample);
        return;
    }

    const auto& active = patterns.Acquire();
    if (!isPlaying()) {
        return;
    }
    const int start = position.load(std::memory_order_relaxed);
    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    bool sounded = false;
    for (const auto& entry : active) {
        const AISingerPattern& pattern = *entry.pattern;
        // Window ends are in samples, like position. With start 1000 and 512 samples, a pattern
        // from 1600 to 9000 gives 1600 > 1512 and is skipped; one starting at 1512 gives equality
        // and is still processed, though it just touches the block.
        if (entry.muted || std::max(pattern.playStart(), start) > std::min(pattern.playEnd(), start + samples)) {
            continue;
        }
        entry.pattern->process(start, samples, left, right);
        sounded = true;
    }
    // With no pattern processed the buffer is still all zeros, so gain would change nothing.
    if (sounded) {
        buffer.applyGain(getSourceVolume());
    }
    // Runs even when no pattern sounded, so that gaps in the track take their time.
    position.fetch_add(samples, std::memory_order_relaxed);
}

}  // namespace audio
