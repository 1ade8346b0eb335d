#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/codec/audio_format.h"
#include "media/codec/file_data_source.h"
#include "media/codec/plain_wave.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVCodec;
struct AVIOContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace media {

// Decodes any audio FFmpeg reads (a file, or encoded bytes in memory) into
// interleaved 32-bit float at a requested channel count and sample rate.
// One thread at a time; open, decode (repeatedly, continuing), close.
class FFmpegAudioDecoder {
 public:
  static std::shared_ptr<FFmpegAudioDecoder> create();

  FFmpegAudioDecoder() = default;
  ~FFmpegAudioDecoder();
  FFmpegAudioDecoder(const FFmpegAudioDecoder&) = delete;
  FFmpegAudioDecoder& operator=(const FFmpegAudioDecoder&) = delete;

  // The bytes must stay valid until close(). A null format means
  // {stream channels, 44100, float}. Only float output (3) is offered.
  bool openMemory(const void* data, int64_t size, const AudioFormat* format);
  // openMemory for bytes from the network: only the containers of
  // AudioContainerAllowList, chosen from the leading bytes rather than probed,
  // at most its size cap, and the demuxer may open no further input. Plain PCM
  // WAV already in the requested channels and rate is read without FFmpeg.
  bool openAllowedMemory(const void* data, int64_t size, const AudioFormat* format);
  // Output: the stream's own channel count, sampleRate, float interleaved.
  bool openFile(const std::string& path, int sampleRate);
  bool openFile(const std::string& path);

  // Decodes `seconds` from the current position into a new buffer (*out,
  // freed by the caller with free()). Always returns the requested
  // length in samples counting every channel; what the stream does not
  // supply stays silent. *out is null when nothing could be allocated.
  int64_t decode(float** out, double seconds);
  // decode() for the container's whole duration.
  int64_t decodeAll(float** out);

  void close();

  int channels() const;
  AudioFormat getOutputFormat() const { return outputFormat; }
  AVPacket* getPacket() const { return packet; }

 private:
  static int ReadMemory(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekMemory(void* opaque, int64_t offset, int whence);
  // A null demuxer lets FFmpeg probe every format it knows.
  bool openMemoryInput(const void* data, int64_t size, const AudioFormat* format, const char* demuxer);
  // True when the bytes are plain WAV in `format` and are now read directly.
  bool openPlainWave(const void* data, int64_t size, const AudioFormat* format);

  // Shared tail of both opens: stream, decoder, resampler, frame, packet.
  bool openStream(const AudioFormat* format, int defaultRate);
  bool createResampler(const AudioFormat& input);
  bool reserveConversion(int64_t frames);
  // Converts the current frame, into `target` when it surely fits in `room`
  // frames; returns its length in output frames and points *samples at the
  // interleaved float (target, the conversion buffer or the frame itself), or
  // -1 on a conversion error.
  int convertFrame(float* target, int64_t room, const float** samples);
  // Takes every frame the decoder has ready and appends it to out.
  // Returns false when decoding must end (length reached or decode error).
  bool drainFrames(float* out, int64_t count, int64_t& written);
  // Decodes up to `count` samples into out; returns how many it wrote.
  int64_t decodeInto(float* out, int64_t count);
  // Frees every context, frame and buffer FFmpeg made.
  void releaseFFmpeg();

  AVFormatContext* formatContext = nullptr;
  AVCodecContext* codecContext = nullptr;
  SwrContext* resampler = nullptr;
  const AVCodec* codec = nullptr;
  AVIOContext* ioContext = nullptr;
  const uint8_t* memoryData = nullptr;
  int64_t memorySize = 0;
  int64_t memoryPosition = 0;
  uint8_t* ioBuffer = nullptr;
  int64_t bufferSize = 4096;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AudioFormat outputFormat{2, 44100, 3};
  int streamIndex = -1;

  // Set while the input is read as plain WAV instead of through FFmpeg.
  bool plainInput = false;
  PlainWave plain;
  int64_t plainPosition = 0;  // frames handed out

  AudioFormat resamplerInput{0, 0, -1};
  float* conversionBuffer = nullptr;
  int64_t conversionCapacity = 0;  // output frames
};

}  // namespace media

namespace audio {

// Decodes a whole file at sampleRate (its own channel count, float). Null
// when the file cannot be opened. The caller owns the result.
FileDataSource* DecodeAudioFile(const std::string& path, int sampleRate);

}  // namespace audio

namespace media {
using audio::DecodeAudioFile;
}  // namespace media
