#pragma once

#include "audio/node/gain_node.h"
#include "audio/node/level_window.h"

#include <map>
#include <memory>
#include <string>

namespace media {
class FFmpegAudioEncoder;
}

namespace audio {

// The last node of every track: track volume, balance, mute, the track's meter and
// the per-track encoder of the separate-track export.
class PanoramaNode : public GainNode {
public:
    PanoramaNode();
    ~PanoramaNode() override;

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Linear balance: -10 is full left, 10 full right; clamped to [-10, 10].
    void setPan(float pan);
    void setMute(bool mute) { muted.store(mute, std::memory_order_relaxed); }
    bool isMuted() const { return muted.load(std::memory_order_relaxed); }
    float getPanLeft() const { return panLeft.load(std::memory_order_relaxed); }
    float getPanRight() const { return panRight.load(std::memory_order_relaxed); }

    // Opens this track's export file; `bits` is the bit depth for WAV and the bit
    // rate for MP3 and M4A. The encoder takes the graph's planar stereo at
    // `engine_rate` (the node's own rate when 0). Called while no block renders.
    bool openTrackEncoder(const std::string& path, const std::map<std::string, std::string>& tags,
                          int channels, int sample_rate, int bits, int engine_rate = 0);
    // Drains the encoder and closes its file; nothing without an open encoder.
    // Gives the path of an open file that did not reach its place (a full
    // disk, a cancel), empty otherwise.
    std::string closeTrackEncoder();
    // Drops this track's export file unfinished (a cancelled export).
    void cancelTrackEncoder();

private:
    std::atomic<float> panLeft{1.0f};
    std::atomic<float> panRight{1.0f};
    // 0.3 s counted in 256-sample blocks at the construction rate.
    const int rmsWindowBlocks;
    LevelWindow leftWindow;
    LevelWindow rightWindow;
    std::atomic<bool> muted{false};
    std::atomic<bool> encoderActive{false};
    std::shared_ptr<media::FFmpegAudioEncoder> encoder;
};

}  // namespace audio
