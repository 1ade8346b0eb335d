#include "audio/reverb/dsp/tank_half.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/denormal.h"

namespace audio::dsp {

int TankHalf::ToSamples(double ms) const {
  return std::max(static_cast<int>(std::lround(ms * scale_ * sampleRate_ / 1000.0)), 1);
}

int TankHalf::ResolveTap(Line line, float ms) const {
  switch (line) {
    case Line::kDelay1: return std::clamp(ToSamples(ms), 1, delay1_.Length());
    case Line::kAllpass: return std::clamp(ToSamples(ms), 1, allpassLength_);
    case Line::kDelay2: break;
  }
  return std::clamp(ToSamples(ms), 1, delay2_.Length());
}

void TankHalf::Allocate(const Layout& layout, double sampleRate, float maxScale,
                        int maxExcursion) {
  layout_ = layout;
  sampleRate_ = sampleRate;
  auto capacity = [&](float ms) {
    return static_cast<int>(std::ceil(ms * maxScale * sampleRate / 1000.0)) + 2;
  };
  modAllpass_.Allocate(capacity(layout.modAllpassMs), maxExcursion);
  allpass_.Allocate(capacity(layout.allpassMs));
  delay1_.Allocate(capacity(layout.delay1Ms));
  delay2_.Allocate(capacity(layout.delay2Ms));
  damping_.Mute();
  SetScale(scale_);
}

void TankHalf::SetScale(float scale) {
  scale_ = scale;
  modAllpass_.SetLength(ToSamples(layout_.modAllpassMs));
  allpassLength_ = ToSamples(layout_.allpassMs);
  allpass_.SetLength(allpassLength_);
  delay1_.SetLength(ToSamples(layout_.delay1Ms));
  delay2_.SetLength(ToSamples(layout_.delay2Ms));
}

void TankHalf::SetDiffusion(float modAllpassFeedback, float allpassFeedback) {
  modAllpass_.SetFeedback(modAllpassFeedback);
  allpass_.SetFeedback(allpassFeedback);
}

double TankHalf::LoopSeconds() const {
  const double ms = layout_.modAllpassMs + layout_.delay1Ms + layout_.allpassMs + layout_.delay2Ms;
  return ms * scale_ / 1000.0;
}

float TankHalf::Process(float x, float modulation, FirstOrderFilter& damping) {
  float v = modAllpass_.ProcessModulated(x, modulation);
  v = delay1_.Push(v);
  v = FlushDenormal(damping.Process(v)) * decay_;
  v = allpass_.Process(v);
  return FlushDenormal(delay2_.Push(v) * decay_);
}

void TankHalf::Clear() {
  modAllpass_.Clear();
  allpass_.Clear();
  delay1_.Clear();
  delay2_.Clear();
  damping_.Mute();
}

}  // namespace audio::dsp
