/*
 * Renders a hall reverb from two stages in series plus the dry signal. The early stage works on
 * the input, the late stage on the input with a share of the early output added, and the three
 * signals are then mixed at their own levels. ApplyParameter turns the preset values into the
 * units the stages take, its case numbers following the order of the values in a kRows row.
 */
#include "audio/reverb/hall/hall_dsp.h"

#include "audio/reverb/block_setup.h"
#include "audio/reverb/wet_dry_mix.h"

namespace audio::hall {
namespace {

// "Large Vocal Hall" and "Small Vocal Hall".
constexpr std::array<HallDSP::Row, 2> kRows = {{
    {0, 10, 20, 40, 100, 12, 80, 4, 700, 2.25f, 6250, 4600, 0.3f, 2.1f, 17, 2.4f, 23, 10},
    {0, 10, 20, 24, 80, 4, 60, 4, 500, 1.25f, 6250, 5200, 0.35f, 3.1f, 15, 1.2f, 23, 10},
}};

}  // namespace

HallDSP::HallDSP(double sampleRate) : PresetDSP(kRows) {
  ConfigureVocalEarlyReflections(earlyBlock_, sampleRate);
  ConfigureWetOnly(lateBlock_, sampleRate);
}

void HallDSP::reset() {
  earlyBlock_.Mute();
  lateBlock_.Mute();
}

void HallDSP::setSampleRate(double sampleRate) {
  earlyBlock_.SetSampleRate(sampleRate);
  lateBlock_.SetSampleRate(sampleRate);
}

void HallDSP::ApplyParameter(size_t index, float v) {
  switch (index) {
    case 0: dry_ = v / 100.0f; break;
    case 1: early_ = v / 100.0f; break;
    case 2: late_ = v / 100.0f; break;
    case 3:
      // One value drives both stages at different scales: 40 in the first row gives 4.0 early and
      // 0.5 late.
      earlyBlock_.SetRSFactor(v / 10.0f);
      lateBlock_.SetRSFactor(v / 80.0f);
      break;
    case 4:
      earlyBlock_.SetWidth(v / 100.0f);
      lateBlock_.SetWidth(v / 100.0f);
      break;
    case 5: lateBlock_.SetPreDelay(v); break;
    case 6:
      // Diffusion and all-pass feedback move together; 80 gives about 0.57 for each.
      lateBlock_.SetInputDiffusion(v / 140.0f);
      lateBlock_.SetApFeedback(v / 140.0f);
      break;
    case 7:
      earlyBlock_.SetOutputHpf(v);
      lateBlock_.SetOutputHpf(v);
      break;
    case 8: lateBlock_.SetXoverLow(v); break;
    case 9: lateBlock_.SetRt60FactorLow(v); break;
    case 10:
      earlyBlock_.SetOutputLpf(v);
      lateBlock_.SetOutputLpf(v);
      break;
    case 11: lateBlock_.SetXoverHigh(v); break;
    case 12: lateBlock_.SetRt60FactorHigh(v); break;
    case 13: lateBlock_.SetSpin(v); break;
    case 14: lateBlock_.SetWander(v); break;
    case 15: lateBlock_.SetRt60(v); break;
    case 16: earlySend_ = v / 100.0f; break;
    case 17: {
      // No modulation at all makes the tail ring metallic; keep a trace.
      const float m = v < kEpsilon ? 0.001f : v / 100.0f;
      // Both factors get the same depth: 10 gives 0.1, while 0 gives 0.001.
      lateBlock_.SetSpinFactor(m);
      lateBlock_.SetLfoFactor(m);
      break;
    }
    default: break;
  }
}

// The intermediate buffers hold kChunkFrames samples each, so frames must not exceed that.
void HallDSP::RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                          unsigned frames) {
  const int n = static_cast<int>(frames);
  earlyBlock_.Process(inL, inR, earlyL_.data(), earlyR_.data(), n);
  for (int i = 0; i < n; ++i) {
    // The send is independent of early_, so early reflections turned down in the mix still feed
    // the tail.
    lateInL_[i] = earlySend_ * earlyL_[i] + inL[i];
    lateInR_[i] = earlySend_ * earlyR_[i] + inR[i];
  }
  lateBlock_.Process(lateInL_.data(), lateInR_.data(), lateL_.data(), lateR_.data(), n);
  MixLevels(inL, inR, outL, outR, n, dry_, {early_, earlyL_.data(), earlyR_.data()},
            {late_, lateL_.data(), lateR_.data()});
}

}  // namespace audio::hall
