/*
 * Multiplies every channel of the block by one factor, which setGain clamps and stores in a
 * relaxed atomic and processBlock reads once, so a whole block gets the same gain.
 */
#include "audio/node/gain_node.h"

#include <algorithm>

namespace audio {

float GainNode::ClampGain(float value) { return std::clamp(value, 0.0f, 2.0f); }

void GainNode::setGain(float value) { gain.store(ClampGain(value), std::memory_order_relaxed); }

void GainNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.setNotClear();
    const float value = getGain();
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel) {
        juce::FloatVectorOperations::multiply(buffer.getWritePointer(channel), value, buffer.getNumSamples());
    }
}

}  // namespace audio
