#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace audio {

class AheadRenderer;

// Plays the graph on the device and tells the renderer of each block, so its
// workers refill the singing tracks' rings as the device plays them.
class AheadPlayer : public juce::AudioProcessorPlayer {
public:
    explicit AheadPlayer(AheadRenderer& renderer) : renderer_(renderer) {}

    void audioDeviceIOCallbackWithContext(const float* const* inputs, int input_count, float* const* outputs,
                                          int output_count, int frames,
                                          const juce::AudioIODeviceCallbackContext& context) override;

private:
    AheadRenderer& renderer_;
};

}  // namespace audio
