// CPU time of one preset reverb instance on 512 stereo frames at 44.1 kHz;
// the device deadline for such a block is 11.6 ms. Arguments: the preset and
// the block length it is fed in, 512 (a device block) or 256 (the export's).
//
// The anchor is JUCE's stock juce::Reverb on the same frames, alternated with
// ours block by block (which of the two goes first alternates too), so that
// the load of a shared machine falls on both alike. The reported time is
// ours; "stock_us" is the anchor's per 512 frames and "ratio" ours over it.
// Run with --benchmark_repetitions for the min, median and max of each.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "audio/reverb/preset_reverb_node.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void PresetReverbBlock(benchmark::State& state) {
  FLAGS_minloglevel = google::GLOG_WARNING;  // keep the "Ratio" lines out of the table
  const int preset = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  // On the heap, as in the engine's graph.
  auto owned = std::make_unique<audio::PresetReverbNode>(44100.0f);
  audio::PresetReverbNode& node = *owned;
  node.setOn(1);
  node.setPreset(preset, -15.0f);
  juce::Reverb stock;
  stock.setSampleRate(44100.0);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  juce::AudioBuffer<float> source(2, 512);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 512; ++i) source.setSample(c, i, noise(random));
  juce::AudioBuffer<float> buffer(2, block);
  juce::MidiBuffer midi;
  // 512 frames in as many blocks as it takes.
  auto renderOurs = [&] {
    for (int offset = 0; offset < 512; offset += block) {
      for (int c = 0; c < 2; ++c) buffer.copyFrom(c, 0, source, c, offset, block);
      node.processBlock(buffer, midi);
      benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
  };
  auto renderStock = [&] {
    for (int offset = 0; offset < 512; offset += block) {
      for (int c = 0; c < 2; ++c) buffer.copyFrom(c, 0, source, c, offset, block);
      stock.processStereo(buffer.getWritePointer(0), buffer.getWritePointer(1), block);
      benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
  };
  auto timed = [](auto& render) {
    const Clock::time_point start = Clock::now();
    render();
    return SecondsSince(start);
  };
  for (int warmUp = 0; warmUp < 200; ++warmUp) {
    renderOurs();
    renderStock();
  }
  double oursTotal = 0.0, stockTotal = 0.0;
  bool oursFirst = true;
  for (auto _ : state) {
    double ours = 0.0;
    if (oursFirst) {
      ours = timed(renderOurs);
      stockTotal += timed(renderStock);
    } else {
      stockTotal += timed(renderStock);
      ours = timed(renderOurs);
    }
    oursFirst = !oursFirst;
    oursTotal += ours;
    state.SetIterationTime(ours);
  }
  state.counters["stock_us"] =
      benchmark::Counter(stockTotal * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = stockTotal > 0.0 ? oursTotal / stockTotal : 0.0;
}

double Min(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Max(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

}  // namespace

BENCHMARK(PresetReverbBlock)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {512, 256}})
    ->UseManualTime()
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMicrosecond);
