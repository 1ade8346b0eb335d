#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace audio {

class AheadRenderer;
class TransportGate;

// Plays the graph on the device and tells the renderer of each block, so its
// workers refill the singing tracks' rings as the device plays them. While
// the gate holds the transport, a block is silence and the graph is not run.
class AheadPlayer : public juce::AudioProcessorPlayer {
public:
    explicit AheadPlayer(AheadRenderer& renderer, TransportGate* gate = nullptr) : renderer_(renderer), gate_(gate) {}

    void audioDeviceIOCallbackWithContext(const float* const* inputs, int input_count, float* const* outputs,
                                          int output_count, int frames,
                                          const juce::AudioIODeviceCallbackContext& context) override;

private:
    AheadRenderer& renderer_;
    TransportGate* gate_;
};

}  // namespace audio
