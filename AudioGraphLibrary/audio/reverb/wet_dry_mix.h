#pragma once

namespace audio {

// One reverb part to add to the output: its level and its two sides.
struct LevelledPart {
  float level;
  const float* left;
  const float* right;
};

// out = dry * in, then every part whose level is above 0 is added at that
// level. `out` may alias `in`: each sample is read before it is written.
inline void MixLevels(const float* inL, const float* inR, float* outL, float* outR, int frames,
                      float dry, LevelledPart first, LevelledPart second) {
  for (int i = 0; i < frames; ++i) {
    float l = dry * inL[i];
    float r = dry * inR[i];
    if (first.level > 0.0f) {
      l += first.level * first.left[i];
      r += first.level * first.right[i];
    }
    if (second.level > 0.0f) {
      l += second.level * second.left[i];
      r += second.level * second.right[i];
    }
    outL[i] = l;
    outR[i] = r;
  }
}

}  // namespace audio
