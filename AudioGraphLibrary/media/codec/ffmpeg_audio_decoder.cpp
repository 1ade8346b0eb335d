#include "media/codec/ffmpeg_audio_decoder.h"

#include "media/codec/audio_container_allow_list.h"
#include "media/codec/ffmpeg_library.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace media {

namespace {

// Larger requests cannot be met anyway; this keeps the sample arithmetic
// clear of overflow for absurd durations.
constexpr double kMaxFrames = 1e12;

constexpr int64_t kKnownContainerProbeBytes = 32 * 1024;
constexpr int64_t kKnownContainerAnalyzeMicroseconds = 100 * 1000;

// Playlist-like demuxers open the files their input names; bytes from the
// network get no such reach.
int RefuseNestedInput(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

#if defined(__linux__)
constexpr size_t kHugePage = size_t(2) << 20;
#endif

// A buffer the caller frees with free(). A whole song decodes to tens of
// megabytes, and touching them for the first time page by page costs about as
// much as decoding the song; on Linux such buffers take huge pages.
float* AllocateSamples(int64_t count) {
  const size_t bytes = static_cast<size_t>(count) * sizeof(float);
#if defined(__linux__)
  if (bytes >= kHugePage) {
    void* memory = nullptr;
    if (posix_memalign(&memory, kHugePage, bytes) != 0) return nullptr;
    madvise(memory, bytes, MADV_HUGEPAGE);
    return static_cast<float*>(memory);
  }
#endif
  return static_cast<float*>(std::malloc(bytes));
}

void Interleave(uint8_t* const* planes, int channels, int frames, float* out) {
  if (channels == 2) {
    const float* left = reinterpret_cast<const float*>(planes[0]);
    const float* right = reinterpret_cast<const float*>(planes[1]);
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
    }
    return;
  }
  for (int c = 0; c < channels; ++c) {
    const float* plane = reinterpret_cast<const float*>(planes[c]);
    for (int i = 0; i < frames; ++i) out[i * channels + c] = plane[i];
  }
}

// One PCM stream in a WAV container whose header gave its rate, channels and
// frame size.
bool HeaderDescribesPcm(const AVFormatContext* format) {
  if (format->iformat == nullptr || std::strcmp(format->iformat->name, "wav") != 0 ||
      format->nb_streams != 1)
    return false;
  const AVCodecParameters* parameters = format->streams[0]->codecpar;
  return parameters->codec_type == AVMEDIA_TYPE_AUDIO &&
         parameters->codec_id >= AV_CODEC_ID_PCM_S16LE &&
         parameters->codec_id < AV_CODEC_ID_ADPCM_IMA_QT && parameters->sample_rate > 0 &&
         parameters->ch_layout.nb_channels > 0 && parameters->block_align > 0;
}

}  // namespace

std::shared_ptr<FFmpegAudioDecoder> FFmpegAudioDecoder::create() {
  return std::make_shared<FFmpegAudioDecoder>();
}

FFmpegAudioDecoder::~FFmpegAudioDecoder() { close(); }

int FFmpegAudioDecoder::ReadMemory(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<FFmpegAudioDecoder*>(opaque);
  const int64_t remaining = self->memorySize - self->memoryPosition;
  if (remaining <= 0 || size <= 0) return AVERROR_EOF;
  const int64_t count = std::min<int64_t>(size, remaining);
  std::memcpy(buffer, self->memoryData + self->memoryPosition, static_cast<size_t>(count));
  self->memoryPosition += count;
  return static_cast<int>(count);
}

// An MP4 whose index follows its audio is only readable by seeking back.
int64_t FFmpegAudioDecoder::SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<FFmpegAudioDecoder*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return self->memorySize;
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = self->memoryPosition;
  } else if (whence == SEEK_END) {
    base = self->memorySize;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  if (offset < -base || offset > self->memorySize - base) return AVERROR(EINVAL);
  self->memoryPosition = base + offset;
  return self->memoryPosition;
}

bool FFmpegAudioDecoder::openMemory(const void* data, int64_t size, const AudioFormat* format) {
  return openMemoryInput(data, size, format, nullptr);
}

bool FFmpegAudioDecoder::openAllowedMemory(const void* data, int64_t size, const AudioFormat* format) {
  close();
  if (size > AudioContainerAllowList::kMaxBytes) {
    LOG(ERROR) << "Audio data of " << size << " bytes exceeds " << AudioContainerAllowList::kMaxBytes;
    return false;
  }
  const char* demuxer = AudioContainerAllowList::DemuxerFor(data, size);
  if (demuxer == nullptr) {
    LOG(ERROR) << "Audio data is in no allowed container";
    return false;
  }
  if (std::strcmp(demuxer, "wav") == 0 && openPlainWave(data, size, format)) return true;
  return openMemoryInput(data, size, format, demuxer);
}

bool FFmpegAudioDecoder::openPlainWave(const void* data, int64_t size, const AudioFormat* format) {
  const char* declined = plain.Parse(data, size);
  if (declined == nullptr && format != nullptr &&
      (format->channels != plain.channels() || format->sampleRate != plain.sampleRate() ||
       format->sampleFormat != AV_SAMPLE_FMT_FLT))
    declined = "another shape than asked for";
  if (declined != nullptr) {
    VLOG(1) << "WAV read through FFmpeg: " << declined;
    return false;
  }
  plainInput = true;
  plainPosition = 0;
  outputFormat = AudioFormat{plain.channels(), plain.sampleRate(), AV_SAMPLE_FMT_FLT};
  return true;
}

bool FFmpegAudioDecoder::openMemoryInput(const void* data, int64_t size, const AudioFormat* format,
                                         const char* demuxer) {
  close();
  memoryData = static_cast<const uint8_t*>(data);
  memorySize = data ? std::max<int64_t>(size, 0) : 0;
  memoryPosition = 0;

  formatContext = FFmpeg().avformat_alloc_context();
  if (!formatContext) {
    LOG(ERROR) << "Alloc AVFormatContext failed";
    return false;
  }
  ioBuffer = static_cast<uint8_t*>(FFmpeg().av_malloc(static_cast<size_t>(bufferSize)));
  if (!ioBuffer) {
    LOG(ERROR) << "Alloc buffer failed";
    close();
    return false;
  }
  ioContext = FFmpeg().avio_alloc_context(ioBuffer, static_cast<int>(bufferSize), 0, this,
                                 &FFmpegAudioDecoder::ReadMemory, nullptr,
                                 &FFmpegAudioDecoder::SeekMemory);
  if (!ioContext) {
    close();
    return false;
  }
  formatContext->pb = ioContext;
  formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;

  const AVInputFormat* input = nullptr;
  if (demuxer != nullptr) {
    input = FFmpeg().av_find_input_format(demuxer);
    if (input == nullptr || FFmpeg().av_opt_set(formatContext, "format_whitelist", demuxer, 0) < 0) {
      LOG(ERROR) << "Demuxer " << demuxer << " unavailable";
      close();
      return false;
    }
    formatContext->io_open = &RefuseNestedInput;
    // The container is known, and its header names the codec: reading ahead
    // the default 5 MB or 5 s for stream information would read a sung
    // fragment twice over.
    formatContext->probesize = kKnownContainerProbeBytes;
    formatContext->max_analyze_duration = kKnownContainerAnalyzeMicroseconds;
  }

  // On failure avformat_open_input frees the context (but not our reader).
  if (FFmpeg().avformat_open_input(&formatContext, nullptr, input, nullptr) < 0) {
    LOG(ERROR) << "Could not open input";
    close();
    return false;
  }
  return openStream(format, 44100);
}

bool FFmpegAudioDecoder::openFile(const std::string& path, int sampleRate) {
  close();
  if (FFmpeg().avformat_open_input(&formatContext, path.c_str(), nullptr, nullptr) < 0) {
    LOG(ERROR) << "Could not open source file";
    close();
    return false;
  }
  return openStream(nullptr, sampleRate);
}

bool FFmpegAudioDecoder::openFile(const std::string& path) { return openFile(path, 44100); }

bool FFmpegAudioDecoder::openStream(const AudioFormat* format, int defaultRate) {
  auto fail = [this](const char* message) {
    LOG(ERROR) << message;
    close();
    return false;
  };
  // A WAV header already says everything about plain PCM; probing would
  // decode the start of the stream only to learn it again.
  if (!HeaderDescribesPcm(formatContext) && FFmpeg().avformat_find_stream_info(formatContext, nullptr) < 0)
    return fail("Could not find stream information");
  const int index = FFmpeg().av_find_best_stream(formatContext, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (index < 0 || !codec) return fail("Could not find stream in input file");
  streamIndex = index;
  AVStream* stream = formatContext->streams[streamIndex];
  codecContext = FFmpeg().avcodec_alloc_context3(codec);
  if (!codecContext) return fail("Failed to allocate the codec context");
  codecContext->pkt_timebase = stream->time_base;
  if (FFmpeg().avcodec_parameters_to_context(codecContext, stream->codecpar) < 0)
    return fail("Failed to copy codec parameters to decoder context");
  if (FFmpeg().avcodec_open2(codecContext, codec, nullptr) < 0) return fail("Failed to open codec");

  outputFormat =
      format ? *format
             : AudioFormat{codecContext->ch_layout.nb_channels, defaultRate, AV_SAMPLE_FMT_FLT};
  // decode() hands out floats, so nothing but interleaved float is offered.
  if (outputFormat.channels <= 0 || outputFormat.sampleRate <= 0 ||
      outputFormat.sampleFormat != AV_SAMPLE_FMT_FLT)
    return fail("Unsupported output format");

  const AudioFormat decoded{codecContext->ch_layout.nb_channels, codecContext->sample_rate,
                            codecContext->sample_fmt};
  if (decoded != outputFormat && !createResampler(decoded)) {
    close();
    return false;
  }
  frame = FFmpeg().av_frame_alloc();
  if (!frame) return fail("Error allocating an audio frame");
  packet = FFmpeg().av_packet_alloc();
  if (!packet) return fail("Error allocating an audio packet");
  return true;
}

bool FFmpegAudioDecoder::createResampler(const AudioFormat& input) {
  FFmpeg().swr_free(&resampler);
  AVChannelLayout inLayout;
  AVChannelLayout outLayout;
  FFmpeg().av_channel_layout_default(&inLayout, input.channels);
  FFmpeg().av_channel_layout_default(&outLayout, outputFormat.channels);
  const int ret = FFmpeg().swr_alloc_set_opts2(
      &resampler, &outLayout, static_cast<AVSampleFormat>(outputFormat.sampleFormat),
      outputFormat.sampleRate, &inLayout, static_cast<AVSampleFormat>(input.sampleFormat),
      input.sampleRate, 0, nullptr);
  FFmpeg().av_channel_layout_uninit(&inLayout);
  FFmpeg().av_channel_layout_uninit(&outLayout);
  if (ret < 0 || !resampler) {
    LOG(ERROR) << "Could not allocate resample context";
    return false;
  }
  if (FFmpeg().swr_init(resampler) < 0) {
    LOG(ERROR) << "Could not init SwrContext";
    FFmpeg().swr_free(&resampler);
    return false;
  }
  resamplerInput = input;
  return true;
}

bool FFmpegAudioDecoder::reserveConversion(int64_t frames) {
  if (frames <= conversionCapacity) return true;
  const size_t bytes =
      static_cast<size_t>(frames) * static_cast<size_t>(outputFormat.channels) * sizeof(float);
  auto* grown = static_cast<float*>(std::realloc(conversionBuffer, bytes));
  if (!grown) return false;
  conversionBuffer = grown;
  conversionCapacity = frames;
  return true;
}

int FFmpegAudioDecoder::convertFrame(float* target, int64_t room, const float** samples) {
  const AudioFormat input{frame->ch_layout.nb_channels, frame->sample_rate, frame->format};
  if (!resampler && input == outputFormat) {
    *samples = reinterpret_cast<const float*>(frame->data[0]);
    return frame->nb_samples;
  }
  // A stream may change its shape midway; follow it rather than misread it.
  if ((!resampler || input != resamplerInput) && !createResampler(input)) return -1;
  const bool interleaveOnly = input.sampleFormat == AV_SAMPLE_FMT_FLTP &&
                              input.channels == outputFormat.channels &&
                              input.sampleRate == outputFormat.sampleRate &&
                              FFmpeg().swr_get_delay(resampler, input.sampleRate) == 0;
  const int64_t most =
      interleaveOnly ? frame->nb_samples
                     : FFmpeg().av_rescale_rnd(FFmpeg().swr_get_delay(resampler, input.sampleRate) + frame->nb_samples,
                                      outputFormat.sampleRate, input.sampleRate, AV_ROUND_UP);
  // Straight into the output while it surely fits; only the frame that reaches
  // the end goes through the conversion buffer and is cut there.
  float* into = target;
  if (most > room) {
    if (!reserveConversion(most)) {
      LOG(ERROR) << "Malloc temp buffer failed";
      return -1;
    }
    into = conversionBuffer;
  }
  *samples = into;
  if (interleaveOnly) {
    // What most MP3 and AAC decoders give: the resampler would only interleave,
    // and does that a sample at a time.
    Interleave(frame->extended_data, input.channels, frame->nb_samples, into);
    return frame->nb_samples;
  }
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(into)};
  return FFmpeg().swr_convert(resampler, planes, static_cast<int>(most),
                     const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
}

bool FFmpegAudioDecoder::drainFrames(float* out, int64_t count, int64_t& written) {
  const int channels = outputFormat.channels;
  while (true) {
    const int ret = FFmpeg().avcodec_receive_frame(codecContext, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
    if (ret < 0) {
      LOG(ERROR) << "Error during decoding";
      return false;
    }
    float* target = out + written;
    const float* samples = nullptr;
    const int length = convertFrame(target, (count - written) / channels, &samples);
    if (length > 0) {
      const int64_t take = std::min<int64_t>(static_cast<int64_t>(length) * channels, count - written);
      if (samples != target) std::memcpy(target, samples, static_cast<size_t>(take) * sizeof(float));
      written += take;
    }
    FFmpeg().av_frame_unref(frame);
    if (written >= count) return false;
  }
}

int64_t FFmpegAudioDecoder::decode(float** out, double seconds) {
  *out = nullptr;
  if (!plainInput && (!codecContext || !frame || !packet)) return 0;
  const double frames = std::trunc(outputFormat.sampleRate * seconds);
  // Whole frames only, so every channel gets the same number of samples.
  const int64_t count = std::isfinite(frames) && frames < kMaxFrames
                            ? static_cast<int64_t>(frames) * outputFormat.channels
                            : -1;
  if (count == 0) return 0;
  // Not zeroed: decoding writes every sample up to where the stream ends, and
  // only what lies beyond is cleared.
  if (count > 0) *out = AllocateSamples(count);
  if (!*out) {
    LOG(ERROR) << "Calloc " << count << " size buffer failed";
    return 0;
  }
  if (plainInput) {
    plain.Convert(plainPosition, *out, count);
    plainPosition += count / outputFormat.channels;
    return count;
  }
  const int64_t written = decodeInto(*out, count);
  std::fill(*out + written, *out + count, 0.0f);
  return count;
}

int64_t FFmpegAudioDecoder::decodeInto(float* out, int64_t count) {
  int64_t written = 0;
  while (FFmpeg().av_read_frame(formatContext, packet) >= 0) {
    if (packet->stream_index != streamIndex) {
      FFmpeg().av_packet_unref(packet);
      continue;
    }
    const int ret = FFmpeg().avcodec_send_packet(codecContext, packet);
    FFmpeg().av_packet_unref(packet);
    if (ret < 0) {
      LOG(INFO) << "Error submitting a packet for decoding";
      continue;
    }
    if (!drainFrames(out, count, written)) return written;
  }
  const int ret = FFmpeg().avcodec_send_packet(codecContext, nullptr);
  if (ret < 0) {
    // A second decode after the end finds the decoder already drained.
    if (ret != AVERROR_EOF) LOG(ERROR) << "Error submitting a packet for decoding";
    return written;
  }
  drainFrames(out, count, written);
  return written;
}

int64_t FFmpegAudioDecoder::decodeAll(float** out) {
  *out = nullptr;
  if (plainInput) return decode(out, static_cast<double>(plain.frames() - plainPosition) / plain.sampleRate());
  if (!formatContext) return 0;
  double seconds = -1.0;
  if (formatContext->duration != AV_NOPTS_VALUE) {
    seconds = static_cast<double>(formatContext->duration) / 1000000.0;
  } else if (streamIndex >= 0) {
    // Unprobed streams carry their length only on the stream.
    const AVStream* stream = formatContext->streams[streamIndex];
    if (stream->duration != AV_NOPTS_VALUE) seconds = stream->duration * av_q2d(stream->time_base);
  }
  return decode(out, seconds);
}

void FFmpegAudioDecoder::close() {
  // A decoder that only read plain WAV, or never opened, holds nothing of
  // FFmpeg's and must not open its libraries to free nothing.
  if (frame || packet || formatContext || ioContext || ioBuffer || codecContext || resampler) releaseFFmpeg();
  std::free(conversionBuffer);
  conversionBuffer = nullptr;
  conversionCapacity = 0;
  codec = nullptr;
  plainInput = false;
  plainPosition = 0;
  memoryData = nullptr;
  memorySize = 0;
  memoryPosition = 0;
  streamIndex = -1;
}

void FFmpegAudioDecoder::releaseFFmpeg() {
  const FFmpegFunctions& ffmpeg = FFmpeg();
  ffmpeg.av_frame_free(&frame);
  ffmpeg.av_packet_free(&packet);
  ffmpeg.avformat_close_input(&formatContext);
  if (ioContext) {
    // FFmpeg may have replaced the read buffer; free the one it holds now.
    ffmpeg.av_freep(&ioContext->buffer);
    ffmpeg.avio_context_free(&ioContext);
    ioBuffer = nullptr;
  }
  ffmpeg.av_freep(&ioBuffer);
  ffmpeg.avcodec_free_context(&codecContext);
  ffmpeg.swr_free(&resampler);
}

int FFmpegAudioDecoder::channels() const {
  if (plainInput) return plain.channels();
  return codecContext ? codecContext->ch_layout.nb_channels : 0;
}

}  // namespace media

namespace audio {

FileDataSource* DecodeAudioFile(const std::string& path, int sampleRate) {
  media::FFmpegAudioDecoder decoder;
  if (!decoder.openFile(path, sampleRate)) return nullptr;
  const AudioFormat format{decoder.channels(), sampleRate, AV_SAMPLE_FMT_FLT};
  float* data = nullptr;
  const int64_t size = decoder.decodeAll(&data);
  decoder.close();
  return new FileDataSource(data, size, format);
}

}  // namespace audio
