/*
 * Holds back interleaved audio by attack_ frames and scales it with a smoothed gain, so that the
 * gain is already low when a loud frame comes out. For each frame, process stores the peak in a
 * circular window of attack_ + 1 slots, takes the window's maximum from the current section and
 * the best of the others, moves the gain, and swaps the frame with the oldest one in the delay
 * line. The settings must be computed before the buffers are allocated, since their sizes follow
 * from them.
 */
#include "audio/limiter/limiter_stage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace audio {

LimiterStage::LimiterStage(int attackMs, float releaseMs, float threshold, int channels,
                           int sampleRate)
    : attackMs_(attackMs),
      releaseMs_(releaseMs),
      threshold_(threshold),
      channels_(std::max(channels, 1)),
      maxChannels_(std::max(channels, 1)),
      sampleRate_(sampleRate),
      constructionRate_(sampleRate) {
  ComputeSettings(sampleRate);
  Allocate();
  reset();
}

void LimiterStage::ComputeSettings(int sampleRate) {
  attack_ = std::max(static_cast<int>(static_cast<long long>(sampleRate) * attackMs_ / 1000), 1);
  // At 44100 Hz and 20 ms attack_ is 882, so the window has 883 frames: sections of 29 frames and
  // 31 of them, the last one holding only 13.
  sectionLength_ = static_cast<int>(std::sqrt(static_cast<double>(attack_ + 1)));
  sectionCount_ = (attack_ + 1 + sectionLength_ - 1) / sectionLength_;
  // Raised to the power of attack_ + 1 this gives 0.1, so over one window the gain covers nine
  // tenths of the way to its goal.
  attackCoefficient_ = static_cast<float>(std::pow(0.1, 1.0 / (attack_ + 1)));
  releaseCoefficient_ =
      static_cast<float>(std::pow(0.1, 1.0 / (sampleRate * releaseMs_ / 1000.0 + 1.0)));
}

void LimiterStage::Allocate() {
  // Sized for the construction rate, the longest window the stage accepts;
  // the spare section covers the rounding of shorter windows.
  try {
    peaks_.assign(static_cast<size_t>(attack_ + 1 + sectionLength_), 0.0f);
    // A shorter window can need more sections than a longer one: 900 frames make 30 sections of
    // 30, but 899 make 31 of 29. A window never needs more than its section length plus two.
    sectionMaxima_.assign(static_cast<size_t>(std::max(sectionCount_, sectionLength_ + 2)), 0.0f);
    sectionPeakIndex_.assign(sectionMaxima_.size(), 0);
    delayLine_.assign(static_cast<size_t>(maxChannels_) * attack_, 0.0f);
    usable_ = true;
  } catch (const std::bad_alloc&) {
    // Without all of its buffers the stage holds none, and process then leaves the audio as it is,
    // neither delayed nor limited.
    peaks_ = {};
    sectionMaxima_ = {};
    sectionPeakIndex_ = {};
    delayLine_ = {};
    usable_ = false;
  }
}

int LimiterStage::setSampleRate(int sampleRate) {
  // A lower rate only shortens the window, so the buffers still fit. Accepting a rate also clears
  // the delayed audio through reset.
  if (sampleRate > constructionRate_ || sampleRate <= 0) return kRateRefused;
  ComputeSettings(sampleRate);
  sampleRate_ = sampleRate;
  reset();
  return 0;
}

void LimiterStage::reset() {
  std::fill(peaks_.begin(), peaks_.end(), 0.0f);
  std::fill(sectionMaxima_.begin(), sectionMaxima_.end(), 0.0f);
  std::fill(sectionPeakIndex_.begin(), sectionPeakIndex_.end(), 0);
  std::fill(delayLine_.begin(), delayLine_.end(), 0.0f);
  writeIndex_ = sectionStart_ = currentSection_ = samplesInSection_ = 0;
  maximumSection_ = currentPeakIndex_ = delayIndex_ = 0;
  currentMaximum_ = otherMaximum_ = 0.0f;
  minimumGain_ = gainState_ = 1.0f;
}

float LimiterStage::RescanSection(int section, int* peakIndex) const {
  const int begin = section * sectionLength_;
  // The last section may be cut short by the end of the window.
  const int end = std::min(begin + sectionLength_, attack_ + 1);
  float maximum = 0.0f;
  *peakIndex = begin;
  for (int i = begin; i < end; ++i)
    if (peaks_[i] > maximum) {
      maximum = peaks_[i];
      *peakIndex = i;
    }
  return maximum;
}

// The current section's entry is zero by the time this runs, so the result covers only the other
// sections.
void LimiterStage::RescanSections() {
  otherMaximum_ = 0.0f;
  maximumSection_ = 0;
  for (int s = 0; s < sectionCount_; ++s)
    if (sectionMaxima_[s] > otherMaximum_) {
      otherMaximum_ = sectionMaxima_[s];
      maximumSection_ = s;
    }
}

void LimiterStage::process(float* samples, int frames) {
  if (!usable_) return;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<size_t>(f) * channels_;

    // Starting from the threshold makes quieter frames all count as equal, which leads to a target
    // gain of 1.
    float peak = threshold_;
    for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
    peaks_[writeIndex_] = peak;
    // On a tie the newer slot wins, as it stays in the window longer and puts off the next rescan.
    if (peak >= currentMaximum_) {
      currentMaximum_ = peak;
      currentPeakIndex_ = writeIndex_;
    } else if (writeIndex_ == currentPeakIndex_) {
      // The new frame has just overwritten the section's maximum, so it must be searched for again
      // among the new and the remaining old slots.
      currentMaximum_ = RescanSection(currentSection_, &currentPeakIndex_);
    }
    const float windowPeak = std::max(currentMaximum_, otherMaximum_);

    ++writeIndex_;
    ++samplesInSection_;
    const bool wrapped = writeIndex_ == attack_ + 1;
    if (samplesInSection_ == sectionLength_ || wrapped) {
      const int completed = currentSection_;
      sectionMaxima_[completed] = currentMaximum_;
      sectionPeakIndex_[completed] = currentPeakIndex_;
      int next = completed + 1;
      if (wrapped || next >= sectionCount_) {
        writeIndex_ = 0;
        next = 0;
      }
      sectionStart_ = writeIndex_;
      currentSection_ = next;
      samplesInSection_ = 0;
      // The restarted section still holds the window's oldest frames.
      currentMaximum_ = sectionMaxima_[next];
      currentPeakIndex_ = sectionPeakIndex_[next];
      // The section being refilled is tracked by currentMaximum_ alone; left here, its old peak
      // would keep the gain down after leaving the window.
      sectionMaxima_[next] = 0.0f;
      if (maximumSection_ == completed || maximumSection_ == next) {
        RescanSections();
      } else if (sectionMaxima_[completed] > otherMaximum_) {
        otherMaximum_ = sectionMaxima_[completed];
        maximumSection_ = completed;
      }
    }

    const float target = windowPeak > threshold_ ? threshold_ / windowPeak : 1.0f;
    // Aims below the target, because one window covers only nine tenths of the way. From gain 1 to
    // target 0.5 the goal is (0.5 - 0.1) / 0.9 = 0.444, and after the window 0.444 + 0.1 * 0.556 =
    // 0.5 is reached just as the peak comes out.
    if (target < gainState_)
      minimumGain_ = std::min(minimumGain_, (target - 0.1f * gainState_) * 1.1111112f);
    else
      minimumGain_ = target;
    if (gainState_ > minimumGain_) {
      gainState_ = (gainState_ - minimumGain_) * attackCoefficient_ + minimumGain_;
      // Stops the fall at the target, since the goal lies below it.
      if (target > gainState_) gainState_ = target;
    } else {
      gainState_ = (gainState_ - minimumGain_) * releaseCoefficient_ + minimumGain_;
    }

    // The slot holds the frame from attack_ frames ago, which is still the oldest one in the peak
    // window. The clamp holds the ceiling where rounding leaves the gain slightly too high.
    float* delayed = delayLine_.data() + static_cast<size_t>(delayIndex_) * channels_;
    for (int c = 0; c < channels_; ++c) {
      const float old = delayed[c];
      delayed[c] = frame[c];
      frame[c] = std::clamp(old * gainState_, -threshold_, threshold_);
    }
    if (++delayIndex_ >= attack_) delayIndex_ = 0;
  }
}

}  // namespace audio
