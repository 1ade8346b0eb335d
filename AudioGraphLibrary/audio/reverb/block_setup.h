#pragma once

#include "audio/reverb/dsp/early_reflections.h"

namespace audio {

// The fixed early-reflection settings the hall and the room share: the vocal
// pattern, wet output only, narrowed image and a slight left/right offset.
inline void ConfigureVocalEarlyReflections(dsp::EarlyReflections& block, double sampleRate) {
  block.LoadPattern(1);
  block.SetMuteOnChange(false);
  block.SetDryRatio(0.0f);
  block.SetWet(0.0f);
  block.SetWidth(0.8f);
  block.SetLRDelay(0.3f);
  block.SetLRCrossApFreq(750.0f, 4.0f);
  block.SetDiffusionApFreq(150.0f, 4.0f);
  block.SetSampleRate(sampleRate);
}

// The late blocks' fixed settings: wet output only at 0 dB, full width.
inline void ConfigureWetOnly(dsp::ReverbBlock& block, double sampleRate) {
  block.SetMuteOnChange(false);
  block.SetWet(0.0f);
  block.SetDryRatio(0.0f);
  block.SetWidth(1.0f);
  block.SetSampleRate(sampleRate);
}

}  // namespace audio
