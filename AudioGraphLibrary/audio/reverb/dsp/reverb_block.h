#pragma once

namespace audio::dsp {

class StereoBandLimit;

// The common surface of a stereo reverb block: sample rate, output mix (wet
// level, dry ratio, stereo width) and mute. Blocks size their delay storage
// when the rate is set, so every later parameter change is allocation-free.
class ReverbBlock {
 public:
  virtual ~ReverbBlock() = default;

  // Not real-time safe: storage for the new rate is allocated here.
  void SetSampleRate(double rate);
  double SampleRate() const { return sampleRate_; }

  void SetWet(float decibels);
  float WetDecibels() const { return wetDecibels_; }
  void SetDryRatio(float ratio);
  void SetWidth(float width);
  float Width() const { return width_; }
  // When on, a change of size or pre-delay clears the tail instead of letting
  // the old tail play through the new delays.
  void SetMuteOnChange(bool on) { muteOnChange_ = on; }
  bool MuteOnChange() const { return muteOnChange_; }

  virtual void Mute() = 0;
  virtual void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) = 0;

 protected:
  // Recomputes everything that depends on the rate (allocation allowed).
  virtual void OnSampleRateChanged() = 0;

  int MsToSamples(double ms) const;
  void MuteIfWanted() {
    if (muteOnChange_) Mute();
  }

  // out = wet1 * own + wet2 * other + dry * input, per side, over a block,
  // as vector code; the outputs may be the inputs.
  void MixBlock(const float* wetL, const float* wetR, const float* inL, const float* inR,
                float* outL, float* outR, int frames) const;
  // Each wet frame through `band`, then mixed as MixBlock does, in one pass:
  // the band's state and the mix stay in registers and the limited block is
  // never stored. The outputs may be the inputs.
  void LimitAndMixBlock(StereoBandLimit& band, const float* wetL, const float* wetR, const float* inL,
                        const float* inR, float* outL, float* outR, int frames) const;

 private:
  void UpdateMix();

  double sampleRate_ = 44100.0;
  float wetDecibels_ = 0.0f;
  float wet_ = 1.0f;
  float dry_ = 0.0f;
  float width_ = 1.0f;
  float wet1_ = 1.0f;
  float wet2_ = 0.0f;
  bool muteOnChange_ = false;
};

}  // namespace audio::dsp
