#pragma once

namespace audio {

// A stereo reverb processor driven by a flat array of float parameters.
class AbstractDSP {
 public:
  virtual ~AbstractDSP() = default;
  // An index at or above the parameter count is ignored.
  virtual void setParameter(unsigned index, float value) = 0;
  // inputs and outputs are (left, right) planar channels; they may be the same
  // pair, which processes in place.
  virtual void process(float** inputs, float** outputs, unsigned frames) = 0;
  // Clears the reverb tails.
  virtual void reset() = 0;
};

}  // namespace audio
