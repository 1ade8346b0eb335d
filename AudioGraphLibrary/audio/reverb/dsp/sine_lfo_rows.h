#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {

// N sine oscillators whose values come as rows, each oscillator's over a
// block's frames. Every oscillator keeps four unit phasors, for four frames in
// a row, that turn by four steps at a time: its recurrence is then four frames
// long and independent of the others', instead of one frame long and stepping
// all of them in series. The quads count from the first frame, so how the
// frames are cut into blocks changes nothing in the values.
template <int N>
class SineLfoRows {
 public:
  SineLfoRows() {
    for (int i = 0; i < N; ++i) {
      sin_[i] = Lanes{};
      cos_[i] = Lanes{} + 1.0f;
    }
  }

  // Keeps the phase of the next frame.
  void SetFrequency(int i, double hz, double sampleRate) {
    const double phase = std::atan2(sin_[i][used_], cos_[i][used_]);
    step_[i] = sampleRate > 0.0 ? 2.0 * M_PI * hz / sampleRate : 0.0;
    stepSin_[i] = static_cast<float>(std::sin(kLaneCount * step_[i]));
    stepCos_[i] = static_cast<float>(std::cos(kLaneCount * step_[i]));
    SetPhase(i, phase);
  }
  // The phase of the next frame.
  void SetPhase(int i, double radians) {
    for (int k = 0; k < kLaneCount; ++k) {
      const double phase = radians + (k - used_) * step_[i];
      sin_[i][k] = static_cast<float>(std::sin(phase));
      cos_[i][k] = static_cast<float>(std::cos(phase));
    }
  }

  // rows[i][n] = oscillator i's value at the n-th of the next `frames` frames.
  template <size_t Frames>
  void Fill(std::array<std::array<float, Frames>, N>& rows, int frames) {
    // On a copy, whose phasors the rows' stores cannot alias.
    SineLfoRows local = *this;
    int n = 0;
    for (; local.used_ != 0 && n < frames; ++n) {
      for (int i = 0; i < N; ++i) rows[i][n] = local.sin_[i][local.used_];
      if (++local.used_ == kLaneCount) {
        local.used_ = 0;
        local.Turn();
      }
    }
    for (; n + kLaneCount <= frames; n += kLaneCount) {
      for (int i = 0; i < N; ++i) StoreLanes(local.sin_[i], &rows[i][n]);
      local.Turn();
    }
    for (; n < frames; ++n, ++local.used_)
      for (int i = 0; i < N; ++i) rows[i][n] = local.sin_[i][local.used_];
    *this = local;
  }

  // Whether the next `frames` frames are whole quads from a quad's start with
  // no renormalising among them: each oscillator can then be turned past them
  // on its own (TurnOne), and the quads counted once for all (CountQuads),
  // with the values Fill would give.
  bool WholeQuads(int frames) const {
    return used_ == 0 && frames % kLaneCount == 0 && sinceNormalise_ + frames / kLaneCount < kNormaliseQuads;
  }
  // take(n, values) with oscillator i's values at frames n to n + 3 of the
  // next `frames`, quad by quad, its phasors in registers throughout.
  template <typename Take>
  void TurnOne(int i, int frames, Take&& take) {
    Lanes s = sin_[i], c = cos_[i];
    const float stepSin = stepSin_[i], stepCos = stepCos_[i];
    for (int n = 0; n < frames; n += kLaneCount) {
      take(n, s);
      TurnPhasor(s, c, stepSin, stepCos);
    }
    sin_[i] = s;
    cos_[i] = c;
  }
  void CountQuads(int frames) { sinceNormalise_ += frames / kLaneCount; }

 private:
  static constexpr int kNormaliseQuads = 1024;

  // One oscillator's phasors four frames on.
  __attribute__((always_inline)) static void TurnPhasor(Lanes& sin, Lanes& cos, float stepSin,
                                                        float stepCos) {
    const Lanes s = sin;
    const Lanes c = cos;
    sin = s * stepCos + c * stepSin;
    cos = c * stepCos - s * stepSin;
  }

  // Every phasor four frames on; renormalised now and then against drift.
  __attribute__((always_inline)) void Turn() {
    for (int i = 0; i < N; ++i) TurnPhasor(sin_[i], cos_[i], stepSin_[i], stepCos_[i]);
    if (__builtin_expect(++sinceNormalise_ >= kNormaliseQuads, 0)) Normalise();
  }

  // Kept out of line, so that Turn inlines into the loops and the phasors
  // stay in registers.
  __attribute__((noinline)) void Normalise() {
    sinceNormalise_ = 0;
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < kLaneCount; ++k) {
        const float norm = std::sqrt(sin_[i][k] * sin_[i][k] + cos_[i][k] * cos_[i][k]);
        if (norm > 0.0f) {
          sin_[i][k] /= norm;
          cos_[i][k] /= norm;
        } else {
          sin_[i][k] = 0.0f;
          cos_[i][k] = 1.0f;
        }
      }
  }

  std::array<Lanes, N> sin_, cos_;
  std::array<float, N> stepSin_{}, stepCos_{};
  std::array<double, N> step_{};
  int used_ = 0;  // frames of the current quad already given out
  int sinceNormalise_ = 0;
};

}  // namespace audio::dsp
