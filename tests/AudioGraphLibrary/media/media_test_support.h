/*
 * Shared helpers for the media tests: they make input files, run the ffmpeg tools and measure
 * results. Run is the base for the others that need a tool; MakeTone, Probe and ReferenceSamples
 * build a command line, pass file names through Quote and hand it over. TempDir gives a test its
 * own folder and LogCapture records log lines, both for as long as the object lives. The ffmpeg
 * and ffprobe programs must be on the path, since a failing command fails the test.
 */
#pragma once

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace media_test {

// Collects the engine's log lines while it lives.
class LogCapture : public google::LogSink {
 public:
  // Only messages logged after this point are seen, so the object has to be created before the
  // call under test.
  LogCapture() { google::AddLogSink(this); }
  // glog keeps a bare pointer to the sink, so it must be unregistered before the members go away.
  ~LogCapture() override { google::RemoveLogSink(this); }

  using google::LogSink::send;
  void send(google::LogSeverity severity, const char*, const char*, int,
            const google::LogMessageTime&, const char* message, size_t length) override {
    // Log lines may arrive from other threads while a test is reading, hence the lock here and in
    // Contains.
    std::lock_guard<std::mutex> lock(mutex);
    // The text comes with a length and is not relied on to end in a zero byte.
    lines.push_back({severity, std::string(message, length)});
  }

  // The severity has to match exactly; a more severe line with the same text does not count.
  bool Contains(const std::string& text, google::LogSeverity severity) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& line : lines)
      if (line.severity == severity && line.text.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  struct Line {
    google::LogSeverity severity;
    std::string text;
  };
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-media-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
    // constant string.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  // Only builds the path; nothing is created on disk.
  std::string File(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
};

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command (fixtures with sox/ffmpeg, checks with ffprobe) and
// returns its standard output.
inline std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // pclose returns the command's exit status. A failure is recorded against the test, but the
  // output read so far is still returned.
  EXPECT_EQ(pclose(pipe), 0) << command;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  // Line ends have been trimmed by now, so callers can compare a probed value directly with a
  // plain string.
  return output;
}

// A sine tone; the file's extension chooses the container.
inline void MakeTone(const std::string& path, double seconds, int rate, int channels,
                     double amplitude = 0.5, int frequency = 440,
                     const std::string& codecOptions = "") {
  const std::string wave =
      std::to_string(amplitude) + "*sin(" + std::to_string(frequency) + "*2*PI*t)";
  std::string expression = wave;
  // aevalsrc takes one expression per channel, separated by "|"; two channels give the same wave
  // twice. Quote keeps the shell from reading the bars and brackets.
  for (int c = 1; c < channels; ++c) expression += "|" + wave;
  // The codec options are left unquoted on purpose, so that the shell splits them into separate
  // arguments.
  Run("ffmpeg -v error -y -f lavfi -i " +
      Quote("aevalsrc=" + expression + ":s=" + std::to_string(rate) +
            ":d=" + std::to_string(seconds)) +
      " " + codecOptions + " " + Quote(path));
}

// Looks at the first audio stream and prints bare values without their keys. The entry names a
// section and a field, such as stream=channels or format=duration.
inline std::string Probe(const std::string& path, const std::string& entry) {
  return Run("ffprobe -v error -select_streams a:0 -show_entries " + entry +
             " -of default=nw=1:nk=1 " + Quote(path));
}

inline double ProbeDuration(const std::string& path) {
  // stod throws when ffprobe printed nothing, which ends the test at this point.
  return std::stod(Probe(path, "format=duration"));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The ids of a RIFF file's chunks in their order; empty when a size (the
// RIFF size or a chunk's) does not match the file.
inline std::vector<std::string> RiffChunks(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // Reads a little-endian 32-bit number without a bounds check, so both uses first make sure that
  // the bytes exist.
  const auto size_at = [&](size_t at) {
    return uint64_t(bytes[at]) | uint64_t(bytes[at + 1]) << 8 | uint64_t(bytes[at + 2]) << 16 |
           uint64_t(bytes[at + 3]) << 24;
  };
  // The RIFF size does not count its own 8-byte header. The length test has to come first, as it
  // guards the reads after it.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || size_at(4) + 8 != bytes.size())
    return {};
  std::vector<std::string> ids;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    ids.emplace_back(reinterpret_cast<const char*>(&bytes[at]), 4);
    const uint64_t size = size_at(at + 4);
    // Chunks are padded to an even length and the size field leaves the pad byte out: a size of 5
    // advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // A last chunk that claims too much, or a few stray bytes after it, leaves the position off the
  // end of the file.
  if (at != bytes.size()) return {};
  return ids;
}

// The last two of RiffChunks, or all of them when fewer.
inline std::vector<std::string> LastRiffChunks(const std::string& path) {
  std::vector<std::string> ids = RiffChunks(path);
  if (ids.size() > 2) ids.erase(ids.begin(), ids.end() - 2);
  return ids;
}

// Interleaved float samples of a file as ffmpeg itself decodes them.
inline std::vector<float> ReferenceSamples(const std::string& path, int rate, int channels) {
  TempDir dir;
  const std::string raw = dir.File("reference.f32");
  Run("ffmpeg -v error -y -i " + Quote(path) + " -f f32le -ar " + std::to_string(rate) + " -ac " +
      std::to_string(channels) + " " + Quote(raw));
  const std::vector<uint8_t> bytes = ReadBytes(raw);
  // Whole floats only; an incomplete one at the end is dropped.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// Covers begin up to but not including end, counted in array elements, so stereo data mixes both
// channels. The caller keeps the range inside the array; an empty range gives 0. A full-length
// sine of amplitude 0.5 gives 0.354.
inline double Rms(const float* samples, int64_t begin, int64_t end) {
  double sum = 0;
  for (int64_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
  return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

}  // namespace media_test
