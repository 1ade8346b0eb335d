/*
 * Folds the surplus channels into the first two in place, by parity: channel 5 is added to channel
 * 1. Channels 0 and 1 are the sums' starting values, and nothing is scaled or clipped.
 */
#include "audio/node/mixer.h"

namespace audio {

Mixer::Mixer()
    : ProcessorBase(BusesProperties()
                        .withInput("Input", juce::AudioChannelSet::discreteChannels(kInputChannels), true)
                        .withOutput("Output", juce::AudioChannelSet::stereo(), true)) {}

void Mixer::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.setNotClear();
    const int samples = buffer.getNumSamples();
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel) {
        juce::FloatVectorOperations::add(buffer.getWritePointer(channel % 2), buffer.getReadPointer(channel),
                                         samples);
    }
}

}  // namespace audio
