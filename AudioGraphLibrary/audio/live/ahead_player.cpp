/*
 * Runs one device block: the transport gate is asked first, then the renderer's BeginBlock and
 * EndBlock bracket the graph's pass.
 */
#include "audio/live/ahead_player.h"

#include "audio/audio/transport_gate.h"
#include "audio/live/ahead_renderer.h"

#include <algorithm>

namespace audio {

void AheadPlayer::audioDeviceIOCallbackWithContext(const float* const* inputs, int input_count,
                                                   float* const* outputs, int output_count, int frames,
                                                   const juce::AudioIODeviceCallbackContext& context) {
    if (gate_ != nullptr && !gate_->Passes()) {
        // A refused block must still write its outputs; neither EndBlock runs for it.
        for (int c = 0; c < output_count; ++c) {
            if (outputs[c] != nullptr) {
                std::fill_n(outputs[c], frames, 0.0f);
            }
        }
        return;
    }
    renderer_.BeginBlock(frames);
    juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext(inputs, input_count, outputs, output_count, frames,
                                                                 context);
    // After the pass, so woken workers find the frames it played as room in the rings.
    renderer_.EndBlock();
    if (gate_ != nullptr) {
        gate_->EndBlock();
    }
}

}  // namespace audio
