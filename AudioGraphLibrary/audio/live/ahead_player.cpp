#include "audio/live/ahead_player.h"

#include "audio/live/ahead_renderer.h"

namespace audio {

void AheadPlayer::audioDeviceIOCallbackWithContext(const float* const* inputs, int input_count,
                                                   float* const* outputs, int output_count, int frames,
                                                   const juce::AudioIODeviceCallbackContext& context) {
    renderer_.BeginBlock(frames);
    juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext(inputs, input_count, outputs, output_count, frames,
                                                                 context);
    renderer_.EndBlock();
}

}  // namespace audio
