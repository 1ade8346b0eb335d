/*
 * Encodes blocks of samples into an audio file through FFmpeg. open() builds the chain of output
 * file, encoder, resampler, container header and FIFO. write() then resamples input into the FIFO,
 * cuts codec-sized frames from it and writes the packets the encoder returns. The last write() has
 * to pass flush, otherwise samples short of a full frame stay in the FIFO and the encoder keeps
 * its delayed packets. stop() ends the export and also serves as the cleanup for a failed open()
 * and for the destructor, so it copes with a chain that is only partly built.
 */
#include "media/codec/ffmpeg_audio_encoder.h"

#include <glog/logging.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "media/codec/export_formats.h"
#include "media/codec/ffmpeg_error.h"
#include "media/codec/ffmpeg_library.h"
#include "media/codec/temporary_path.h"
#include "media/codec/trailing_wav_software_name.h"

namespace media {

namespace {

// A null format list means the encoder states no restriction, so it counts as support. A false
// result therefore implies a list exists, which chooseEncoder() relies on when it reads the first
// entry.
bool Supports(const AVCodec* codec, AVSampleFormat format) {
  if (!codec->sample_fmts) return true;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == format) return true;
  return false;
}

}  // namespace

std::shared_ptr<FFmpegAudioEncoder> FFmpegAudioEncoder::create() {
  return std::make_shared<FFmpegAudioEncoder>();
}

// Destroying an open encoder that was not cancelled still writes the trailer and moves the file
// into place.
FFmpegAudioEncoder::~FFmpegAudioEncoder() { stop(); }

bool FFmpegAudioEncoder::open(const std::string& path, const AudioFormat& input,
                              const AudioFormat& output) {
  // Ends any earlier export while targetPath and temporaryPath still name its files. It also
  // clears cancelled, so a cancel counts only when set after this point.
  stop();
  // stop() updates this only when a temporary file exists, so without the reset a failed avio_open
  // would still report the previous export's result.
  inPlace = false;
  inputFormat = input;
  outputFormat = output;
  targetPath = path;
  temporaryPath = TemporaryPathFor(path);
  const size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);

  AVIOContext* io = nullptr;
  int ret = FFmpeg().avio_open(&io, temporaryPath.c_str(), AVIO_FLAG_WRITE);
  if (ret < 0) {
    LOG(ERROR) << "Could not open output file " << path << ", error " << ret;
    // With the path empty, a later stop() has no file to rename or remove.
    temporaryPath.clear();
    return false;
  }
  formatContext = FFmpeg().avformat_alloc_context();
  if (!formatContext) {
    // The format context does not hold the handle yet, so stop() could not close it.
    FFmpeg().avio_closep(&io);
    return fail("Could not allocate output format context");
  }
  formatContext->pb = io;
  // The container is guessed from the final path, not from the temporary one being written.
  formatContext->oformat = FFmpeg().av_guess_format(nullptr, path.c_str(), nullptr);
  if (!formatContext->oformat) return fail("Could not find output file format");
  formatContext->url = FFmpeg().av_strdup(path.c_str());
  if (!formatContext->url) return fail("Could not allocate url");
  // The message is empty because chooseEncoder() has already logged the reason.
  if (!chooseEncoder(extension)) return fail("");

  stream = FFmpeg().avformat_new_stream(formatContext, nullptr);
  if (!stream) return fail("Could not create new stream");
  codecContext = FFmpeg().avcodec_alloc_context3(codec);
  if (!codecContext) return fail("Could not allocate an encoding context");
  FFmpeg().av_channel_layout_default(&codecContext->ch_layout, outputFormat.channels);
  codecContext->sample_rate = outputFormat.sampleRate;
  // Read after chooseEncoder(), which may have replaced the requested sample format.
  codecContext->sample_fmt = static_cast<AVSampleFormat>(outputFormat.sampleFormat);
  codecContext->bit_rate = bitRate;
  codecContext->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  // One tick is one sample, so timestamps are plain sample counts: at 48000 Hz, pts 48000 is one
  // second.
  codecContext->time_base = AVRational{1, outputFormat.sampleRate};
  stream->time_base = codecContext->time_base;
  // Such containers keep the codec's setup data in their own header. The flag has to be set before
  // avcodec_open2, which produces that data.
  if (formatContext->oformat->flags & AVFMT_GLOBALHEADER)
    codecContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  // Without a codec (an unsupported WAV sample format, an unknown
  // extension) the open fails here.
  ret = codec ? FFmpeg().avcodec_open2(codecContext, codec, nullptr) : AVERROR(EINVAL);
  if (ret < 0) return fail("Could not open output codec, error " + std::to_string(ret));
  // Copied after the encoder is open, because opening fills in values the muxer needs.
  ret = FFmpeg().avcodec_parameters_from_context(stream->codecpar, codecContext);
  if (ret < 0) return fail("Could not initialize stream parameters, error " + std::to_string(ret));

  AVChannelLayout inputLayout;
  FFmpeg().av_channel_layout_default(&inputLayout, inputFormat.channels);
  // The output side is taken from the codec context, so converted samples, FIFO and encoder frames
  // all share one format.
  ret = FFmpeg().swr_alloc_set_opts2(&resampler, &codecContext->ch_layout, codecContext->sample_fmt,
                            codecContext->sample_rate, &inputLayout,
                            static_cast<AVSampleFormat>(inputFormat.sampleFormat),
                            inputFormat.sampleRate, 0, nullptr);
  FFmpeg().av_channel_layout_uninit(&inputLayout);
  // A mono export averages the two sides: left alone, the resampler sums them
  // at -3 dB each into float formats (3 dB up, clipping a limited mix) while it
  // averages them into integer ones.
  if (ret >= 0) ret = FFmpeg().av_opt_set(resampler, "rematrix_maxval", "1", 0);
  if (ret >= 0) ret = FFmpeg().swr_init(resampler);
  if (ret < 0)
    return fail("Failed to initialize the resample context, error " + std::to_string(ret));

  ret = FFmpeg().avformat_init_output(formatContext, nullptr);
  if (ret < 0) return fail("error occurred when opening output file, error " + std::to_string(ret));
  softwareName.HoldBack(formatContext);
  ret = FFmpeg().avformat_write_header(formatContext, nullptr);
  if (ret < 0) return fail("error occurred when opening output file, error " + std::to_string(ret));

  // Starts with room for one sample; convertIntoFifo() grows it before it writes.
  fifo = FFmpeg().av_audio_fifo_alloc(codecContext->sample_fmt, codecContext->ch_layout.nb_channels, 1);
  if (!fifo) {
    std::cerr << "Could not allocate FIFO" << std::endl;
    return fail("Init fifo failed");
  }
  nextPts = 0;
  trailerWritten = false;
  resamplerDrained = false;
  FFmpeg().av_dump_format(formatContext, 0, path.c_str(), 1);
  // Set last, so a failure in an earlier step makes stop() skip the trailer and discard the
  // temporary file.
  opened = true;
  return true;
}

// Returns false only when FFmpeg lacks the wanted encoder. An unknown extension or PCM sample
// format returns true with codec left null, and open() rejects that later.
bool FFmpegAudioEncoder::chooseEncoder(const std::string& extension) {
  codec = nullptr;
  const ExportFormat* format = ExportFormatOfExtension(extension);
  if (!format) return true;
  if (format->codec == ExportCodec::kPcm) {
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (outputFormat.sampleFormat) {
      case AV_SAMPLE_FMT_FLT:
        id = AV_CODEC_ID_PCM_F32LE;
        break;
      case AV_SAMPLE_FMT_S16:
        id = AV_CODEC_ID_PCM_S16LE;
        break;
      case AV_SAMPLE_FMT_S32:
        // The 24-bit encoder takes 32-bit samples and stores their upper 24 bits: 0x12345678 is
        // written as 0x123456.
        id = AV_CODEC_ID_PCM_S24LE;
        break;  // fed with 32-bit samples
      default:
        return true;
    }
    codec = FFmpeg().avcodec_find_encoder(id);
    if (!codec) {
      LOG(ERROR) << "Could not find pcm encoder";
      return false;
    }
    return true;
  }
  const bool mp3 = format->codec == ExportCodec::kMp3;
  codec = FFmpeg().avcodec_find_encoder(mp3 ? AV_CODEC_ID_MP3 : AV_CODEC_ID_AAC);
  if (!codec) {
    LOG(ERROR) << (mp3 ? "Could not find an mp3 encoder" : "Could not find an AAC encoder");
    return false;
  }
  // Mono exports ask for packed float, which the AAC encoder (planar only)
  // would refuse just like the MP3 encoder; both take their own format then.
  const auto sampleFormat = static_cast<AVSampleFormat>(outputFormat.sampleFormat);
  if (!Supports(codec, sampleFormat)) {
    LOG(ERROR) << "Could not support sampleFormat " << outputFormat.sampleFormat;
    // Falls back to the encoder's first listed format. open() sets up the resampler afterwards, so
    // the input is converted to it.
    outputFormat.sampleFormat = codec->sample_fmts[0];
  }
  return true;
}

// Planar input needs one buffer channel per input channel, interleaved input just one. A block
// with too few is dropped whole, including its flush request.
void FFmpegAudioEncoder::write(const juce::AudioBuffer<float>& block, bool flush) {
  const bool planar =
      FFmpeg().av_sample_fmt_is_planar(static_cast<AVSampleFormat>(inputFormat.sampleFormat));
  const int needed = planar ? inputFormat.channels : 1;
  if (opened && block.getNumChannels() < needed) {
    LOG(ERROR) << "Block has " << block.getNumChannels() << " channels, " << needed << " expected";
    return;
  }
  write(block.getArrayOfReadPointers(), block.getNumSamples(), flush);
}

bool FFmpegAudioEncoder::convertIntoFifo(const uint8_t** data, int numSamples) {
  // Upper bound on the output: samples still held plus new ones, scaled to the output rate and
  // rounded up. With nothing held, 512 samples from 44100 to 48000 Hz give 557.3, so 558.
  const int needed = static_cast<int>(
      FFmpeg().av_rescale_rnd(FFmpeg().swr_get_delay(resampler, inputFormat.sampleRate) + numSamples,
                     outputFormat.sampleRate, inputFormat.sampleRate, AV_ROUND_UP));
  // Nothing held and nothing new, as when draining without a rate change.
  if (needed <= 0) return true;
  if (!conversionBuffer.Reserve(codecContext->ch_layout.nb_channels, needed, codecContext->sample_fmt)) {
    LOG(ERROR) << "Could not allocate converted input samples";
    return false;
  }
  // Null data with zero samples makes the resampler release its tail. The result may be smaller
  // than the estimate, so only the converted count goes into the FIFO.
  const int converted =
      FFmpeg().swr_convert(resampler, conversionBuffer.planes(), conversionBuffer.capacity(), data, numSamples);
  if (converted < 0) {
    LOG(ERROR) << "Error while converting, ret " << converted;
    return false;
  }
  if (FFmpeg().av_audio_fifo_realloc(fifo, FFmpeg().av_audio_fifo_size(fifo) + converted) < 0) {
    std::cerr << "Could not reallocate FIFO" << std::endl;
    return false;
  }
  if (FFmpeg().av_audio_fifo_write(fifo, reinterpret_cast<void**>(conversionBuffer.planes()), converted) <
      converted) {
    std::cerr << "Could not write data to FIFO" << std::endl;
    return false;
  }
  return true;
}

// Without flush, a remainder shorter than a frame waits for the next call: with 1024-sample
// frames, 2500 queued samples give two frames and leave 452. With flush, those 452 become a short
// last frame and the encoder is then ended, so no samples may follow.
void FFmpegAudioEncoder::write(const float* const* data, int numSamples, bool flush) {
  if (!opened) return;
  if (numSamples > 0 &&
      !convertIntoFifo(reinterpret_cast<const uint8_t**>(const_cast<const float**>(data)), numSamples)) {
    return;
  }
  // At another rate than the input's, the resampler still holds the last few
  // samples of the range: the file would end short.
  if (flush && !resamplerDrained) {
    resamplerDrained = true;
    if (!convertIntoFifo(nullptr, 0)) return;
  }
  // A frame size of 0 means the encoder accepts any length, as PCM does; 1024 is used then.
  const int length = codecContext->frame_size > 0 ? codecContext->frame_size : 1024;
  while (true) {
    const int available = FFmpeg().av_audio_fifo_size(fifo);
    if (available < length) {
      if (!flush) return;
      if (available == 0) {
        this->flush();
        return;
      }
    }
    if (!encodeFrame(std::min(length, available))) break;
  }
  // Reached only after a frame failed; packets from the frames accepted before it are still
  // collected.
  if (flush) this->flush();
}

bool FFmpegAudioEncoder::encodeFrame(int samples) {
  AVFrame* frame = FFmpeg().av_frame_alloc();
  if (!frame) {
    std::cerr << "Could not allocate output frame" << std::endl;
    return false;
  }
  // Sample count, layout and format must be set before av_frame_get_buffer, which sizes the
  // buffers from them.
  frame->nb_samples = samples;
  FFmpeg().av_channel_layout_copy(&frame->ch_layout, &codecContext->ch_layout);
  frame->format = codecContext->sample_fmt;
  frame->sample_rate = codecContext->sample_rate;
  bool ok = FFmpeg().av_frame_get_buffer(frame, 0) >= 0;
  if (!ok) std::cerr << "Could not allocate output frame samples" << std::endl;
  if (ok && FFmpeg().av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), samples) < samples) {
    std::cerr << "Could not read data from FIFO" << std::endl;
    ok = false;
  }
  if (ok) {
    // Frames follow each other without gaps, so 1024-sample frames get pts 0, 1024, 2048.
    frame->pts = nextPts;
    nextPts += frame->nb_samples;
    const int ret = FFmpeg().avcodec_send_frame(codecContext, frame);
    if (ret < 0) {
      LOG(ERROR) << "Error sending a frame to the encoder " << FFmpegErrorText(ret);
      ok = false;
    }
  }
  FFmpeg().av_frame_free(&frame);
  // Collecting packets after each frame keeps the encoder ready to accept the next one.
  return ok && writePackets();
}

bool FFmpegAudioEncoder::writePackets() {
  AVPacket* packet = FFmpeg().av_packet_alloc();
  if (!packet) {
    std::cerr << "Could not allocate packet" << std::endl;
    return false;
  }
  bool ok = true;
  while (true) {
    const int ret = FFmpeg().avcodec_receive_packet(codecContext, packet);
    // Both are normal ends: the encoder wants more input, or it has been flushed and is empty.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) break;
    if (ret < 0) {
      LOG(ERROR) << "Error encoding a frame";
      ok = false;
      break;
    }
    // The muxer may have changed the stream's time base when the header was set up, so timestamps
    // are converted from the encoder's.
    FFmpeg().av_packet_rescale_ts(packet, codecContext->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The call takes over the packet's data and leaves it blank, so the same packet can be reused
    // in the next round.
    if (FFmpeg().av_interleaved_write_frame(formatContext, packet) < 0) {
      LOG(ERROR) << "Error while writing output packet";
      ok = false;
      break;
    }
  }
  FFmpeg().av_packet_free(&packet);
  return ok;
}

void FFmpegAudioEncoder::flush() {
  if (!opened) return;
  // A null frame tells the encoder that the input has ended, so it gives out its delayed packets
  // and takes no more frames.
  const int ret = FFmpeg().avcodec_send_frame(codecContext, nullptr);
  // A second flush finds the encoder already at its end.
  if (ret < 0 && ret != AVERROR_EOF) {
    LOG(ERROR) << "Error sending a frame to the encoder " << FFmpegErrorText(ret);
    return;
  }
  writePackets();
}

// Callers must check opened first. The flag lets finish() and a later stop() share one trailer,
// and Append runs only once the trailer is written.
bool FFmpegAudioEncoder::writeTrailer() {
  if (trailerWritten) return true;
  LOG(ERROR) << "FFmpegAudioEncoder::stop() av_writer_trailer";
  trailerWritten = FFmpeg().av_write_trailer(formatContext) >= 0 && softwareName.Append(formatContext);
  if (!trailerWritten) LOG(ERROR) << "Could not write the trailer of " << targetPath;
  return trailerWritten;
}

void FFmpegAudioEncoder::finish() {
  if (opened && !cancelled) writeTrailer();
  conversionBuffer.Free();
}

// The order matters: the trailer needs the live contexts, and the file must be closed before it is
// renamed. Repeated calls do no harm, since the pointers are null and the temporary path is empty
// by then.
void FFmpegAudioEncoder::stop() {
  const bool complete = opened && !cancelled && writeTrailer();
  conversionBuffer.Free();
  opened = false;
  FFmpeg().av_audio_fifo_free(fifo);
  fifo = nullptr;
  FFmpeg().avcodec_free_context(&codecContext);
  FFmpeg().swr_free(&resampler);
  // Closed before the context is freed, because avformat_free_context does not close the handle.
  if (formatContext && !(formatContext->oformat && (formatContext->oformat->flags & AVFMT_NOFILE)))
    FFmpeg().avio_closep(&formatContext->pb);
  FFmpeg().avformat_free_context(formatContext);
  formatContext = nullptr;
  // The stream was freed together with its format context.
  stream = nullptr;
  codec = nullptr;
  if (!temporaryPath.empty()) {
    // Only a complete file replaces the target, once on the disk; anything
    // else is removed.
    inPlace = complete && ReplaceDurably(temporaryPath, targetPath);
    if (!inPlace) {
      if (complete) LOG(ERROR) << "Could not move " << temporaryPath << " to " << targetPath;
      std::remove(temporaryPath.c_str());
    }
    temporaryPath.clear();
  }
  trailerWritten = false;
  cancelled = false;
}

// Used by open() before opened is set, so stop() removes the temporary file and leaves the target
// untouched.
bool FFmpegAudioEncoder::fail(const std::string& message) {
  if (!message.empty()) LOG(ERROR) << message;
  stop();
  return false;
}

// Gives 1024 before open() and for encoders that take any frame length, otherwise the encoder's
// own fixed size.
int FFmpegAudioEncoder::frameSize() const {
  if (!codecContext) return 1024;
  if (codec && (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) return 1024;
  return codecContext->frame_size;
}

}  // namespace media
