#pragma once

#include "audio/node/processor_base.h"

namespace audio {

// One gain on every channel; the master volume.
class GainNode : public ProcessorBase {
public:
    GainNode() = default;

    const juce::String getName() const override { return "Gain"; }
    // The gain node keeps its rate through device changes.
    void prepareToPlay(double, int) override {}
    void reset() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Clamped to [0, 2].
    void setGain(float value);
    float getGain() const { return gain.load(std::memory_order_relaxed); }

    static float ClampGain(float value);

protected:
    std::atomic<float> gain{1.0f};
};

}  // namespace audio
