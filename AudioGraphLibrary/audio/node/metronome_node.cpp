/*
 * Plays a click on the beats of a tempo map. setTempos and setSignatures change the pending map
 * under the mutex and publish a full copy, which processBlock acquires for the block it renders.
 * FindBeat then decides from the block's start position whether a beat falls due, and the
 * oscillator and envelope turn that into sound. A click starts at a block start, not at the beat's
 * exact sample.
 */
#include "audio/node/metronome_node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace audio {

namespace {

// Seconds of one beat at a tempo in quarter notes per minute and a beat unit.
double BeatLength(double tempo, int unit) { return 60.0 / tempo * 4.0 / unit; }

// Beat times are compared with block starts in seconds; a beat that falls on a block
// start must not slip a block through rounding.
constexpr double kTolerance = 1e-9;

}  // namespace

MetronomeNode::MetronomeNode(int sample_rate) : oscillator(sample_rate) {
    sampleRate.store(sample_rate, std::memory_order_relaxed);
    envelope.setSampleRate(sample_rate);
    envelope.setParameters({0.0f, 0.05f, 1.0f, 0.02f});
}

void MetronomeNode::setSampleRate(int rate) {
    ProcessorBase::setSampleRate(rate);
    oscillator.setSampleRate(rate);
}

void MetronomeNode::setTempos(std::vector<MetronomeTempo> tempos) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.tempos = std::move(tempos);
    Publish();
}

void MetronomeNode::setSignatures(std::vector<MetronomeSignature> signatures) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.signatures = std::move(signatures);
    Publish();
}

// Callers hold the mutex. The copy has both lists, so changing one keeps the other as last set.
void MetronomeNode::Publish() { active.Publish(std::make_unique<TempoMap>(pending)); }

// For example, with tempo 120 from 0 s, 60 from 0.25 s and unit 4, a beat at 0 s spends 0.25 s,
// half of its 0.5 s length, in the first tempo; the other half lasts 0.5 s in the second, giving
// 0.75 s. The entry index is left at the tempo where the beat ends, ready for the next call.
double MetronomeNode::BeatDuration(const std::vector<MetronomeTempo>& tempos, size_t& entry, double cursor,
                                   int unit) {
    double fraction = 0.0;
    double duration = 0.0;
    for (;;) {
        const double length = BeatLength(tempos[entry].tempo, unit);
        const double rest = (1.0 - fraction) * length;
        if (entry + 1 == tempos.size() || tempos[entry + 1].start > cursor + duration + rest) {
            return duration + rest;
        }
        // The beat crosses into the next tempo: this tempo keeps only its share.
        const double part = tempos[entry + 1].start - std::max(cursor, tempos[entry].start);
        duration += part;
        fraction += part / length;
        ++entry;
    }
}

MetronomeNode::Beat MetronomeNode::FindBeat(const TempoMap& map, int samples) {
    const int rate = getSampleRate();
    const int pos = position.load(std::memory_order_relaxed);
    double time = static_cast<double>(pos) / rate;
    bool counting_in = false;
    int64_t count_in_position = 0;

    // A negative position plays the first two bars of the grid as the count-in.
    if (time < 0.0) {
        const MetronomeSignature& first = map.signatures.front();
        const double two_bars = 2.0 * first.beatsPerBar * BeatLength(map.tempos.front().tempo, first.beatUnit);
        counting_in = true;
        // In 4/4 at 120 and 48000 Hz two bars are 192000 samples, so position -48000 becomes
        // 144000, or 3 s into the grid.
        count_in_position = static_cast<int64_t>(two_bars * rate) - std::llabs(pos);
        time = static_cast<double>(count_in_position) / rate;
    }

    const std::vector<MetronomeSignature>& signatures = map.signatures;
    const MetronomeSignature* signature = &signatures.back();
    for (size_t i = 0; i + 1 < signatures.size(); ++i) {
        if (signatures[i].start <= time && time < signatures[i + 1].start) {
            signature = &signatures[i];
            break;
        }
    }
    const double start = signature->start;
    const int bar = std::max(signature->beatsPerBar, 1);
    const int unit = std::max(signature->beatUnit, 1);

    Beat beat;
    // A block that starts less than its own length after the signature plays beat one: at 48000
    // Hz, a start 300 samples in does so for a 512-sample block. Later beats are left to the code
    // below.
    if (samples > (time - start + kTolerance) * rate) {
        beat.sounds = true;
        beat.firstOfBar = true;
        return beat;
    }

    const std::vector<MetronomeTempo>& tempos = map.tempos;
    size_t entry = tempos.size();
    for (size_t i = 0; i + 1 < tempos.size(); ++i) {
        if (tempos[i].start <= start && start < tempos[i + 1].start) {
            entry = i;
            break;
        }
    }

    if (entry == tempos.size()) {
        // The signature lies in the last tempo's span: beats are a plain grid.
        const int64_t length = static_cast<int64_t>(BeatLength(tempos.back().tempo, unit) * rate);
        if (length <= 0) {
            return beat;
        }
        const int64_t offset =
            (counting_in ? count_in_position : pos) - static_cast<int64_t>(static_cast<double>(rate) * start);
        // True for the first block starting at or after a beat. With a 24000-sample beat and
        // 512-sample blocks, offset 24064 leaves 64 and clicks; the next, 24576, leaves 576 and
        // does not.
        beat.sounds = offset % length < samples;
        beat.firstOfBar = (offset / length) % bar == 0;
        return beat;
    }
    if (time < start) {
        return beat;
    }

    const double block_seconds = static_cast<double>(samples) / rate;
    double cursor = start;
    int64_t index = 0;
    for (;;) {
        const double duration = BeatDuration(tempos, entry, cursor, unit);
        // Written as a negation so that NaN ends the walk too; without a positive step the loop
        // might never reach the block's time.
        if (!(duration > 0.0)) {
            return beat;
        }
        cursor += duration;
        ++index;
        const double since = time - cursor;
        if (since >= -kTolerance && since < block_seconds - kTolerance) {
            beat.sounds = true;
            beat.firstOfBar = index % bar == 0;
            return beat;
        }
        if (cursor > time + kTolerance) {
            return beat;
        }
    }
}

void MetronomeNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int samples = buffer.getNumSamples();
    if (!isPlaying()) {
        return;
    }
    if (!isEnabled()) {
        buffer.clear();
        // The position still advances, so a metronome enabled mid-song clicks on the beat.
        position.fetch_add(samples, std::memory_order_relaxed);
        return;
    }
    const TempoMap& map = active.Acquire();
    // FindBeat takes front() and back() of both lists, so neither may be empty.
    if (map.tempos.empty() || map.signatures.empty() || buffer.getNumChannels() == 0) {
        buffer.clear();
        return;
    }

    const Beat beat = FindBeat(map, samples);
    oscillator.setFrequency(beat.firstOfBar ? 1600.0 : 800.0);
    float* left = buffer.getWritePointer(0);
    // Rendered without a beat as well, because the release tail needs a tone to shape.
    oscillator.Render(left, samples);

    // A click is one block at full level, released over 20 ms by the first block
    // without a beat; releasing again in later blocks would stretch the tail.
    if (beat.sounds) {
        envelope.noteOn();
        clickSounding = true;
    } else if (clickSounding) {
        envelope.noteOff();
        clickSounding = false;
    }
    // A one-channel view of the buffer's own first channel, so the envelope works in place before
    // the other channels are copied from it.
    juce::AudioBuffer<float> click(buffer.getArrayOfWritePointers(), 1, samples);
    envelope.applyEnvelopeToBuffer(click, 0, samples);
    for (int channel = 1; channel < buffer.getNumChannels(); ++channel) {
        buffer.copyFrom(channel, 0, left, samples);
    }
    buffer.setNotClear();
    position.fetch_add(samples, std::memory_order_relaxed);
}

}  // namespace audio
