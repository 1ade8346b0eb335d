#include "audio/node/panorama_node.h"

#include "audio/engine_hooks.h"

#include <algorithm>

namespace audio {

PanoramaNode::PanoramaNode()
    : rmsWindowBlocks(static_cast<int>(getSampleRate() * 0.3 * 0.00390625)),
      leftWindow(rmsWindowBlocks),
      rightWindow(rmsWindowBlocks) {}

void PanoramaNode::setPan(float pan) {
    pan = std::clamp(pan, -10.0f, 10.0f);
    if (pan >= 0.0f) {
        panRight.store(1.0f, std::memory_order_relaxed);
        panLeft.store(1.0f - pan / 10.0f, std::memory_order_relaxed);
    } else {
        panLeft.store(1.0f, std::memory_order_relaxed);
        panRight.store(1.0f + pan / 10.0f, std::memory_order_relaxed);
    }
}

void PanoramaNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.setNotClear();
    const int samples = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (samples == 0 || channels == 0) {
        return;
    }
    const float volume = getGain();
    juce::FloatVectorOperations::multiply(buffer.getWritePointer(0), getPanLeft() * volume, samples);
    if (channels > 1) {
        juce::FloatVectorOperations::multiply(buffer.getWritePointer(1), getPanRight() * volume, samples);
    }

    // Post-fader, pre-mute: a muted track still shows its level.
    if (channels <= 2) {
        leftWindow.Push(buffer.getSample(0, 0));
        if (channels == 2) {
            rightWindow.Push(buffer.getSample(1, 0));
        }
    }
    const float left = leftWindow.Rms();
    const float right = channels == 2 ? rightWindow.Rms() : left;
    const int meter = getMeterId();
    if (meter >= 0 && RmsCallback) {
        RmsCallback(meter, left, right);
    }

    if (isMuted()) {
        buffer.clear();
        buffer.setNotClear();
    }
}

}  // namespace audio
