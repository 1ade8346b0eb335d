// CPU time of one preset reverb instance on 512 stereo frames at 44.1 kHz;
// the device deadline for such a block is 11.6 ms. Arguments: the preset and
// the block length it is fed in, 512 (a device block) or 256 (the export's).
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <random>

#include "audio/reverb/preset_reverb_node.h"

namespace {

void PresetReverbBlock(benchmark::State& state) {
  FLAGS_minloglevel = google::GLOG_WARNING;  // keep the "Ratio" lines out of the table
  const int preset = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  audio::PresetReverbNode node(44100.0f);
  node.setOn(1);
  node.setPreset(preset, -15.0f);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  juce::AudioBuffer<float> source(2, 512);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 512; ++i) source.setSample(c, i, noise(random));
  juce::AudioBuffer<float> buffer(2, block);
  juce::MidiBuffer midi;
  // 512 frames in as many blocks as it takes.
  auto render = [&] {
    for (int offset = 0; offset < 512; offset += block) {
      for (int c = 0; c < 2; ++c) buffer.copyFrom(c, 0, source, c, offset, block);
      node.processBlock(buffer, midi);
      benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
  };
  for (int warmUp = 0; warmUp < 200; ++warmUp) render();
  for (auto _ : state) render();
}

}  // namespace

BENCHMARK(PresetReverbBlock)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {512, 256}})
    ->Unit(benchmark::kMicrosecond);
