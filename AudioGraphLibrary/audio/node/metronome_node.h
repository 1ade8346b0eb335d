#pragma once

#include "audio/node/processor_base.h"
#include "audio/node/square_oscillator.h"
#include "audio/util/snapshot_exchange.h"

#include <mutex>
#include <vector>

namespace audio {

struct MetronomeTempo {
    double start = 0.0;  // seconds on the song timeline
    double tempo = 120.0;  // quarter notes per minute
};

struct MetronomeSignature {
    int beatUnit = 4;     // note value of one beat
    int beatsPerBar = 4;
    double start = 0.0;   // seconds
};

// The metronome click: a square tone on every beat of the tempo map, 1600 Hz on the
// first beat of a bar and 800 Hz on the others, including the two-bar count-in that
// a negative position plays.
class MetronomeNode : public ProcessorBase {
public:
    explicit MetronomeNode(int sample_rate);

    void reset() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void setSampleRate(int rate) override;

    // Lists in ascending order of start; taken over by the audio thread between blocks.
    void setTempos(std::vector<MetronomeTempo> tempos);
    void setSignatures(std::vector<MetronomeSignature> signatures);

    void enable() { enabled.store(true, std::memory_order_relaxed); }
    void disable() { enabled.store(false, std::memory_order_relaxed); }
    bool isEnabled() const { return enabled.load(std::memory_order_relaxed); }

    double currentFrequency() const { return oscillator.frequency(); }

private:
    struct TempoMap {
        std::vector<MetronomeTempo> tempos;
        std::vector<MetronomeSignature> signatures;
    };
    struct Beat {
        bool sounds = false;
        bool firstOfBar = false;
    };

    void Publish();
    Beat FindBeat(const TempoMap& map, int samples);
    // Length of the beat starting at `cursor`, walking the tempo entries from `entry`
    // onward (the walk only moves forward).
    static double BeatDuration(const std::vector<MetronomeTempo>& tempos, size_t& entry, double cursor, int unit);

    SquareOscillator oscillator;
    juce::ADSR envelope;
    bool clickSounding = false;
    std::atomic<bool> enabled{false};

    std::mutex mutex;
    TempoMap pending;
    SnapshotExchange<TempoMap> active;
};

}  // namespace audio
