#include "audio/reverb/dsp/reverb_block.h"

#include <algorithm>
#include <cmath>

namespace audio::dsp {

void ReverbBlock::SetSampleRate(double rate) {
  sampleRate_ = rate > 0.0 ? rate : 44100.0;
  OnSampleRateChanged();
}

void ReverbBlock::SetWet(float decibels) {
  wetDecibels_ = decibels;
  wet_ = std::pow(10.0f, decibels / 20.0f);
  UpdateMix();
}

void ReverbBlock::SetDryRatio(float ratio) {
  dry_ = ratio;
}

void ReverbBlock::SetWidth(float width) {
  width_ = width;
  UpdateMix();
}

int ReverbBlock::MsToSamples(double ms) const {
  return static_cast<int>(std::lround(std::max(ms, 0.0) * sampleRate_ / 1000.0));
}

void ReverbBlock::MixBlock(const float* wetL, const float* wetR, const float* inL, const float* inR,
                           float* outL, float* outR, int frames) const {
  for (int n = 0; n < frames; ++n) {
    const float l = wet1_ * wetL[n] + wet2_ * wetR[n] + dry_ * inL[n];
    const float r = wet1_ * wetR[n] + wet2_ * wetL[n] + dry_ * inR[n];
    outL[n] = l;
    outR[n] = r;
  }
}

void ReverbBlock::UpdateMix() {
  // Width 1 keeps the sides apart, 0 folds them to mono, above 1 the other
  // side is subtracted and the image gets wider.
  wet1_ = wet_ * (width_ / 2.0f + 0.5f);
  wet2_ = wet_ * ((1.0f - width_) / 2.0f);
}

}  // namespace audio::dsp
