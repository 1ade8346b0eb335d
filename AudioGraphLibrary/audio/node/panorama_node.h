#pragma once

#include "audio/node/gain_node.h"
#include "audio/node/level_window.h"

namespace audio {

// The last node of every track: track volume, balance, mute and the track's meter.
class PanoramaNode : public GainNode {
public:
    PanoramaNode();

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Linear balance: -10 is full left, 10 full right; clamped to [-10, 10].
    void setPan(float pan);
    void setMute(bool mute) { muted.store(mute, std::memory_order_relaxed); }
    bool isMuted() const { return muted.load(std::memory_order_relaxed); }
    float getPanLeft() const { return panLeft.load(std::memory_order_relaxed); }
    float getPanRight() const { return panRight.load(std::memory_order_relaxed); }

private:
    std::atomic<float> panLeft{1.0f};
    std::atomic<float> panRight{1.0f};
    // 0.3 s counted in 256-sample blocks at the construction rate.
    const int rmsWindowBlocks;
    LevelWindow leftWindow;
    LevelWindow rightWindow;
    std::atomic<bool> muted{false};
};

}  // namespace audio
