#pragma once

#include <vector>

namespace audio {

// A look-ahead peak limiter: the signal is delayed by the attack time while
// the gain already falls towards what the loudest sample inside that window
// allows, so peaks are caught without clipping. The window maximum is kept
// per section of about sqrt(window) frames, which bounds the work per frame.
class LimiterStage {
 public:
  static constexpr int kRateRefused = -98;

  LimiterStage(int attackMs, float releaseMs, float threshold, int channels, int sampleRate);

  // 0, or kRateRefused for a rate above the construction rate (the buffers
  // are sized for that one), in which case nothing changes.
  int setSampleRate(int sampleRate);
  void reset();
  // Limits `frames` interleaved frames in place.
  void process(float* samples, int frames);

  int attack() const { return attack_; }
  int sampleRate() const { return sampleRate_; }
  bool usable() const { return usable_; }

 private:
  void ComputeSettings(int sampleRate);
  void Allocate();
  float RescanSection(int section, int* peakIndex) const;
  void RescanSections();

  // Settings.
  const int attackMs_;
  const float releaseMs_;
  const float threshold_;
  const int channels_;
  const int maxChannels_;
  int sampleRate_;
  const int constructionRate_;

  // Derived from the rate.
  int attack_ = 1;
  int sectionLength_ = 1;
  int sectionCount_ = 1;
  float attackCoefficient_ = 0.0f;
  float releaseCoefficient_ = 0.0f;

  std::vector<float> peaks_;
  std::vector<float> sectionMaxima_;
  std::vector<int> sectionPeakIndex_;
  std::vector<float> delayLine_;
  bool usable_ = false;

  int writeIndex_ = 0;
  int sectionStart_ = 0;
  int currentSection_ = 0;
  int samplesInSection_ = 0;
  int maximumSection_ = 0;     // the completed section holding the overall maximum
  int currentPeakIndex_ = 0;   // slot of the current section's maximum
  float currentMaximum_ = 0.0f;
  float otherMaximum_ = 0.0f;  // maximum of all other sections
  float minimumGain_ = 1.0f;
  float gainState_ = 1.0f;
  int delayIndex_ = 0;
};

}  // namespace audio
