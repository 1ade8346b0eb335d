#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "media/codec/audio_format.h"
#include "media/codec/sample_buffer.h"
#include "media/codec/trailing_wav_software_name.h"

namespace juce {
template <typename>
class AudioBuffer;
}

struct AVFormatContext;
struct AVStream;
struct AVCodec;
struct AVCodecContext;
struct AVAudioFifo;
struct AVFrame;
struct SwrContext;

namespace media {

// Writes an export file: WAV (PCM 16/24-bit or float), MP3 or M4A (AAC),
// chosen by the path's extension through the export formats (export_formats.h). Takes planar or interleaved float blocks,
// resamples them to the output format and cuts them into codec frames.
// The file is written under a temporary name beside the target and renamed
// into place by stop(); a cancelled or failed export leaves nothing behind.
class FFmpegAudioEncoder {
 public:
  static std::shared_ptr<FFmpegAudioEncoder> create();

  FFmpegAudioEncoder() = default;
  ~FFmpegAudioEncoder();
  FFmpegAudioEncoder(const FFmpegAudioEncoder&) = delete;
  FFmpegAudioEncoder& operator=(const FFmpegAudioEncoder&) = delete;

  bool open(const std::string& path, const AudioFormat& input, const AudioFormat& output);
  // One pointer per channel for planar input, data[0] for interleaved input.
  // With flush, also the last partial frame and the encoder's delayed packets.
  void write(const float* const* data, int numSamples, bool flush);
  void write(const juce::AudioBuffer<float>& block, bool flush);
  void flush();
  // Trailer (unless cancelled), release, and move the file into place.
  void stop();
  // Trailer only; the contexts stay until stop().
  void finish();
  int frameSize() const;
  bool isOpened() const { return opened; }
  // The last stop() moved a complete file to the target; a write that failed
  // (a full disk) leaves whatever was there before.
  bool fileInPlace() const { return inPlace; }
  const std::string& target() const { return targetPath; }

  // Set by the owner before open (MP3, M4A).
  int bitRate = 192000;
  // Set by the owner when the export is cancelled: no trailer, no file.
  std::atomic<bool> cancelled{false};
  // Tags for the file; written later by the export dialog, not here.
  std::map<std::string, std::string> metadata;

 private:
  bool chooseEncoder(const std::string& extension);
  bool encodeFrame(int samples);
  // Resamples into the FIFO; no data drains what the resampler still holds.
  bool convertIntoFifo(const uint8_t** data, int numSamples);
  // Writes every packet the encoder has ready; false on a failure.
  bool writePackets();
  bool writeTrailer();
  // Logs the message (when there is one), releases what open set up.
  bool fail(const std::string& message);

  AVFormatContext* formatContext = nullptr;
  SwrContext* resampler = nullptr;
  AVStream* stream = nullptr;
  const AVCodec* codec = nullptr;
  AVCodecContext* codecContext = nullptr;
  bool opened = false;
  AudioFormat inputFormat{2, 44100, 3};
  AudioFormat outputFormat{2, 44100, 3};
  AVAudioFifo* fifo = nullptr;
  SampleBuffer conversionBuffer;
  int64_t nextPts = 0;
  TrailingWavSoftwareName softwareName;

  std::string targetPath;
  std::string temporaryPath;
  bool trailerWritten = false;
  bool inPlace = false;
  bool resamplerDrained = false;
};

}  // namespace media
