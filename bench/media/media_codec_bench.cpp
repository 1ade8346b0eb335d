// Decoding and encoding four minutes of stereo audio, each next to the ffmpeg
// command line doing the same conversion on the same files: once as the whole
// command (start-up, probing and opening included) and once as ffmpeg's own
// measure of its conversion loop (-benchmark's rtime), in-process like ours. The
// decoder's target: BM_DecodeMp3 within 1.2 x BM_FfmpegInProcessDecodeMp3.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/ai/fragment.h"
#include "media/codec/ffmpeg_audio_decoder.h"
#include "media/codec/ffmpeg_audio_encoder.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 240;
constexpr int kBlock = 256;

void Shell(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) std::abort();
}

// The real time ffmpeg reports for its conversion loop ("bench: ... rtime=1.234s"
// of -benchmark), without the process start that the whole command also pays.
double FfmpegLoopSeconds(const std::string& arguments) {
  const std::string command = "ffmpeg -hide_banner -nostats -benchmark -v info " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) std::abort();
  double seconds = -1;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (const char* at = std::strstr(line, "rtime=")) seconds = std::atof(at + 6);
  }
  if (pclose(pipe) != 0 || seconds < 0) std::abort();
  return seconds;
}

void InProcess(benchmark::State& state, const std::string& arguments) {
  for (auto _ : state) state.SetIterationTime(FfmpegLoopSeconds(arguments));
}

// Fixture files made once per run in a temporary folder.
struct Fixture {
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    const std::string tone = "0.3*sin(440*2*PI*t)+0.2*sin(659*2*PI*t)+0.05*(random(0)-0.5)";
    Shell("ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + tone + "|" + tone +
          ":s=44100:d=" + std::to_string(kSeconds) + "' -c:a pcm_f32le " + File("song.wav"));
    Shell("ffmpeg -v error -y -i " + File("song.wav") + " -f f32le " + File("song.f32"));
    Shell("ffmpeg -v error -y -i " + File("song.wav") + " -c:a libmp3lame -b:a 192k " +
          File("song.mp3"));
    Shell("ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + tone + "|" + tone +
          ":s=44100:d=0.1' -c:a libmp3lame -b:a 192k " + File("blip.mp3"));
    std::unique_ptr<audio::FileDataSource> source(audio::DecodeAudioFile(File("song.wav"), kRate));
    const int64_t frames = source->getSize() / 2;
    left.resize(size_t(frames));
    right.resize(size_t(frames));
    for (int64_t i = 0; i < frames; ++i) {
      left[size_t(i)] = source->getData()[2 * i];
      right[size_t(i)] = source->getData()[2 * i + 1];
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
  std::vector<float> left, right;
};

const Fixture& Files() {
  static const Fixture fixture;
  return fixture;
}

void BM_DecodeMp3(benchmark::State& state) {
  const std::string path = Files().File("song.mp3");
  for (auto _ : state) {
    std::unique_ptr<audio::FileDataSource> source(audio::DecodeAudioFile(path, kRate));
    benchmark::DoNotOptimize(source->getData());
  }
}

void BM_FfmpegCliDecodeMp3(benchmark::State& state) {
  const std::string command =
      "ffmpeg -v error -y -i " + Files().File("song.mp3") + " -f f32le -ar 44100 -ac 2 /dev/null";
  for (auto _ : state) Shell(command);
}

// ffmpeg's own decode loop, frames thrown away: the reference of BM_DecodeMp3
// once its start-up (the same command on a tenth of a second) is taken off.
void BM_FfmpegNullDecodeMp3(benchmark::State& state) {
  const std::string command = "ffmpeg -v error -i " + Files().File("song.mp3") + " -f null -";
  for (auto _ : state) Shell(command);
}

void BM_FfmpegNullDecodeStartup(benchmark::State& state) {
  const std::string command = "ffmpeg -v error -i " + Files().File("blip.mp3") + " -f null -";
  for (auto _ : state) Shell(command);
}

// The same decode as BM_FfmpegCliDecodeMp3, timed by ffmpeg itself.
void BM_FfmpegInProcessDecodeMp3(benchmark::State& state) {
  InProcess(state, "-y -i " + Files().File("song.mp3") + " -f f32le -ar 44100 -ac 2 /dev/null");
}

// What the rendering delivery does with every sung fragment: a 5 s mono 16-bit
// WAV in memory decoded to float at the engine's rate.
void BM_DecodeSungFragment(benchmark::State& state) {
  std::string wave = "RIFF";
  const int frames = 5 * kRate;
  auto put = [&wave](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wave += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(36 + 2 * frames, 4);
  wave += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(kRate, 4);
  put(2 * kRate, 4);
  put(2, 2);
  put(16, 2);
  wave += "data";
  put(2 * frames, 4);
  for (int i = 0; i < frames; ++i) put(static_cast<uint16_t>(int16_t(8000 * std::sin(i * 0.05))), 2);
  for (auto _ : state) {
    audio::Fragment fragment(wave.data(), static_cast<int64_t>(wave.size()), 0.0, 5.0, 0.0, 0.05, 4.95, 5.0, kRate);
    benchmark::DoNotOptimize(fragment.samples);
  }
}

// The export writer's pattern: planar float blocks of 256, last one flushed.
void Encode(const std::string& path) {
  const Fixture& f = Files();
  auto encoder = media::FFmpegAudioEncoder::create();
  if (!encoder->open(path, {2, kRate, 8}, {2, kRate, 8})) std::abort();
  const int64_t frames = int64_t(f.left.size());
  for (int64_t at = 0; at < frames; at += kBlock) {
    const float* channels[2] = {f.left.data() + at, f.right.data() + at};
    const int count = int(std::min<int64_t>(kBlock, frames - at));
    encoder->write(channels, count, at + kBlock >= frames);
  }
  encoder->flush();
  encoder->stop();
}

void BM_EncodeMp3(benchmark::State& state) {
  for (auto _ : state) Encode(Files().File("out.mp3"));
}

void BM_EncodeM4a(benchmark::State& state) {
  for (auto _ : state) Encode(Files().File("out.m4a"));
}

void CliEncode(benchmark::State& state, const std::string& codec, const std::string& name) {
  const std::string command = "ffmpeg -v error -y -f f32le -ar 44100 -ac 2 -i " +
                              Files().File("song.f32") + " -c:a " + codec + " -b:a 192k " +
                              Files().File(name);
  for (auto _ : state) Shell(command);
}

void BM_FfmpegCliEncodeMp3(benchmark::State& state) { CliEncode(state, "libmp3lame", "cli.mp3"); }
void BM_FfmpegCliEncodeM4a(benchmark::State& state) { CliEncode(state, "aac", "cli.m4a"); }

void InProcessEncode(benchmark::State& state, const std::string& codec, const std::string& name) {
  InProcess(state, "-y -f f32le -ar 44100 -ac 2 -i " + Files().File("song.f32") + " -c:a " + codec +
                       " -b:a 192k " + Files().File(name));
}

void BM_FfmpegInProcessEncodeMp3(benchmark::State& state) { InProcessEncode(state, "libmp3lame", "cli.mp3"); }
void BM_FfmpegInProcessEncodeM4a(benchmark::State& state) { InProcessEncode(state, "aac", "cli.m4a"); }

}  // namespace

BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegCliDecodeMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegNullDecodeMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegNullDecodeStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegInProcessDecodeMp3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DecodeSungFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegCliEncodeMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegInProcessEncodeMp3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_EncodeM4a)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegCliEncodeM4a)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegInProcessEncodeM4a)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
