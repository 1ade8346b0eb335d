#pragma once

#include <array>
#include <cstddef>

#include "audio/reverb/abstract_dsp.h"
#include "audio/reverb/dsp/scoped_flush_denormals.h"

namespace audio {

// The frame the three preset reverbs share: N parameters with a shadow of the
// values last applied, two stored preset rows, and rendering in fixed chunks
// so the working buffers inside each processor never need to grow.
template <size_t N>
class PresetDSP : public AbstractDSP {
 public:
  static constexpr size_t kParameterCount = N;
  // Short enough that what a chunk's stages hand each other stays in the
  // first-level cache beside the delay lines' working ends: with 4096-frame
  // chunks a 512-frame block ran up to a third slower where the heap placed
  // those buffers on the same cache sets.
  static constexpr unsigned kChunkFrames = 256;
  using Row = std::array<float, N>;

  void setParameter(unsigned index, float value) override {
    if (index < N) parameters_[index] = value;
  }

  // Row 0 or 1; other rows are ignored. Takes effect at the next process.
  void loadPreset(int row) {
    if (row == 0 || row == 1) parameters_ = rows_[row];
  }

  float parameter(unsigned index) const { return index < N ? parameters_[index] : 0.0f; }

  void process(float** inputs, float** outputs, unsigned frames) override {
    const dsp::ScopedFlushDenormals noDenormals;
    ApplyChangedParameters();
    for (unsigned offset = 0; offset < frames; offset += kChunkFrames) {
      const unsigned chunk = frames - offset < kChunkFrames ? frames - offset : kChunkFrames;
      RenderChunk(inputs[0] + offset, inputs[1] + offset, outputs[0] + offset,
                  outputs[1] + offset, chunk);
    }
  }

 protected:
  explicit PresetDSP(const std::array<Row, 2>& rows) : rows_(rows), parameters_(rows[0]) {
    shadow_.fill(-1.0f);
  }

  // Pushes one changed parameter into the blocks.
  virtual void ApplyParameter(size_t index, float value) = 0;
  // Renders up to kChunkFrames frames; the outputs may alias the inputs, so a
  // chunk's output is written only after its input has been read.
  virtual void RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                           unsigned frames) = 0;

  const Row& parameters() const { return parameters_; }

 protected:
  // Smaller changes are not worth pushing into the blocks.
  static constexpr float kEpsilon = 1.1920929e-7f;

 private:

  void ApplyChangedParameters() {
    for (size_t i = 0; i < N; ++i) {
      const float delta = parameters_[i] - shadow_[i];
      if (delta >= kEpsilon || delta <= -kEpsilon) {
        shadow_[i] = parameters_[i];
        ApplyParameter(i, parameters_[i]);
      }
    }
  }

  const std::array<Row, 2> rows_;
  Row parameters_;
  Row shadow_;
};

}  // namespace audio
