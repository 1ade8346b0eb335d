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

void ReverbBlock::UpdateMix() {
  // Width 1 keeps the sides apart, 0 folds them to mono, above 1 the other
  // side is subtracted and the image gets wider.
  wet1_ = wet_ * (width_ / 2.0f + 0.5f);
  wet2_ = wet_ * ((1.0f - width_) / 2.0f);
}

}  // namespace audio::dsp
