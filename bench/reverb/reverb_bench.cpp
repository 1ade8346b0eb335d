// CPU time of one preset reverb instance on a 512-frame stereo block at
// 44.1 kHz; the device deadline for such a block is 11.6 ms.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <random>

#include "audio/reverb/preset_reverb_node.h"

namespace {

void PresetReverbBlock(benchmark::State& state) {
  FLAGS_minloglevel = google::GLOG_WARNING;  // keep the "Ratio" lines out of the table
  const int preset = static_cast<int>(state.range(0));
  audio::PresetReverbNode node(44100.0f);
  node.setOn(1);
  node.setPreset(preset, -15.0f);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  juce::AudioBuffer<float> source(2, 512);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 512; ++i) source.setSample(c, i, noise(random));
  juce::AudioBuffer<float> buffer(2, 512);
  juce::MidiBuffer midi;
  for (int warmUp = 0; warmUp < 200; ++warmUp) {
    buffer.makeCopyOf(source, true);
    node.processBlock(buffer, midi);
  }
  for (auto _ : state) {
    buffer.makeCopyOf(source, true);
    node.processBlock(buffer, midi);
    benchmark::DoNotOptimize(buffer.getReadPointer(0));
  }
}

}  // namespace

BENCHMARK(PresetReverbBlock)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
