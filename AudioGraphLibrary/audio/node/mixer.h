#pragma once

#include "audio/node/processor_base.h"

namespace audio {

// Sums up to 20 input channels into a stereo pair: even inputs into the left output,
// odd inputs into the right one.
class Mixer : public ProcessorBase {
public:
    static constexpr int kInputChannels = 20;

    Mixer();

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};

}  // namespace audio
