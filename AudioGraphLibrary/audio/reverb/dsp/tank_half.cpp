/*
 * Runs one half of a figure-eight reverb tank block by block and couples two such halves. Layout
 * times in ms become line lengths through the scale and the sample rate; Allocate reserves room
 * for the largest scale, and SetScale then moves the lengths within it. In each block NextOutputs
 * has to read the last delay before ProcessBlock pushes over it, and this is what lets two halves
 * feed each other without stepping frame by frame.
 */
#include "audio/reverb/dsp/tank_half.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/denormal.h"

namespace audio::dsp {

int TankHalf::ToSamples(double ms) const {
  // 10 ms at scale 1.5 and 48000 Hz give 720 samples; the floor of 1 keeps a very short time from
  // giving a zero length.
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
    // Rounded up with two samples to spare, so the length ToSamples gives at a scale up to
    // maxScale fits.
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

void TankHalf::NextOutputs(float* out, int frames) const {
  delay2_.NextOldest(out, frames);
  // The second of the half's two decays; ProcessBlock applies the first, so at 0.5 they scale one
  // pass by 0.25 together.
  for (int n = 0; n < frames; ++n) out[n] = FlushDenormal(out[n] * decay_);
}

void TankHalf::ProcessBlock(float* x, float* modulation, int frames) {
  modAllpass_.ProcessModulatedBlock(x, modulation, frames);
  delay1_.DelayBlock(x, frames);
  // On a local copy, whose state stays in registers across the frames.
  FirstOrderFilter damping = damping_;
  const float decay = decay_;
  for (int n = 0; n < frames; ++n) x[n] = FlushDenormal(damping.Process(x[n])) * decay;
  damping_ = damping;
  allpass_.ProcessBlock(x, frames);
  // The outputs these pushes replace were handed out by NextOutputs.
  delay2_.PushBlock(x, frames);
}

void RunFigureEight(TankHalf& a, TankHalf& b, float* inA, float* inB, float* modA, float* modB,
                    float& carriedA, float& carriedB, int frames) {
  float outA[kMaxFigureEightFrames], outB[kMaxFigureEightFrames];
  a.NextOutputs(outA, frames);
  b.NextOutputs(outB, frames);
  // Frame 0 needs the other half's last output from the previous block; later frames find theirs
  // one place back in outA and outB.
  inA[0] += carriedA;
  inB[0] += carriedB;
  for (int n = 1; n < frames; ++n) {
    inA[n] += outB[n - 1];
    inB[n] += outA[n - 1];
  }
  carriedA = outB[frames - 1];
  carriedB = outA[frames - 1];
  a.ProcessBlock(inA, modA, frames);
  b.ProcessBlock(inB, modB, frames);
}

void TankHalf::Clear() {
  modAllpass_.Clear();
  allpass_.Clear();
  delay1_.Clear();
  delay2_.Clear();
  damping_.Mute();
}

}  // namespace audio::dsp
