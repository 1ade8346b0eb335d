/*
 * Puts one clip in front of an audio file by decoding both and re-encoding them into a temporary
 * file that then replaces the input. Samples go from a Source's demuxer and decoder through its
 * resampler into a shared FIFO, and leave it as encoder frames for the muxer; matching plain PCM
 * input skips that path and is copied as packets. One running sample count stamps both parts, so
 * the input's audio starts where the clip's ends. The steps in Run depend on each other's results,
 * and the destructors release whatever a failed run had got so far.
 */
#include "media/codec/audio_prepend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "media/codec/ffmpeg_error.h"
#include "media/codec/ffmpeg_library.h"
#include "media/codec/sample_buffer.h"
#include "media/codec/temporary_path.h"
#include "media/codec/trailing_wav_software_name.h"

namespace media {

namespace {

void Report(const char* message, int error) {
  std::cerr << message << FFmpegErrorText(error) << "\n";
}

void Report(const char* message) { std::cerr << message << "\n"; }

// The overload with an error code does not throw on a failed lookup; such a path counts as
// missing.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

std::string LowerCase(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // outside ASCII may be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // its ending.
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The decoder's layout, or the default one for its channel count when the
// stream does not say.
AVChannelLayout LayoutOf(const AVCodecContext* context) {
  // Empty to start with: the copy first frees what its target holds.
  AVChannelLayout layout{};
  if (context->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && context->ch_layout.nb_channels > 0)
    FFmpeg().av_channel_layout_copy(&layout, &context->ch_layout);
  else
    FFmpeg().av_channel_layout_default(&layout, context->ch_layout.nb_channels);
  // The caller owns the result, since a custom layout holds allocated memory: CreateResampler
  // releases its own, OpenEncoder hands it to the encoder context.
  return layout;
}

// One file read from: demuxer, its first audio stream's decoder, and the
// resampler into the encoder's format.
struct Source {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* resampler = nullptr;
  // Index of the chosen audio stream; stays -1 until OpenDecoder finds one.
  int stream = -1;

  // Each of these calls accepts a pointer to null, so a source that failed halfway through opening
  // is released the same way.
  ~Source() {
    FFmpeg().swr_free(&resampler);
    FFmpeg().avcodec_free_context(&decoder);
    FFmpeg().avformat_close_input(&format);
  }

  bool Open(const std::string& path, const char* openFailure, const char* infoFailure) {
    int ret = FFmpeg().avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (ret < 0) {
      Report(openFailure, ret);
      return false;
    }
    // Some containers carry too little in their header; reading ahead fills in the codec
    // parameters that OpenDecoder and the encoder choice rely on.
    ret = FFmpeg().avformat_find_stream_info(format, nullptr);
    if (ret < 0) {
      Report(infoFailure, ret);
      return false;
    }
    return true;
  }

  bool OpenDecoder() {
    // The first audio stream wins, as the loop stops once stream is set: with cover art as stream
    // 0 and audio as streams 1 and 2, it picks 1.
    for (unsigned i = 0; i < format->nb_streams && stream < 0; ++i)
      if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) stream = int(i);
    if (stream < 0) return false;
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = FFmpeg().avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
      std::cerr << "No decoder for codec id " << parameters->codec_id << "\n";
      return false;
    }
    decoder = FFmpeg().avcodec_alloc_context3(codec);
    if (!decoder || FFmpeg().avcodec_parameters_to_context(decoder, parameters) < 0) return false;
    decoder->pkt_timebase = format->streams[stream]->time_base;
    const int ret = FFmpeg().avcodec_open2(decoder, codec, nullptr);
    if (ret < 0) {
      Report("FFmpeg().avcodec_open2(dec) failed: ", ret);
      return false;
    }
    return true;
  }

  // Needs both this source's decoder and the encoder open, as it reads rate, layout and sample
  // format from each.
  bool CreateResampler(AVCodecContext* encoder) {
    AVChannelLayout layout = LayoutOf(decoder);
    const int ret = FFmpeg().swr_alloc_set_opts2(&resampler, &encoder->ch_layout, encoder->sample_fmt,
                                        encoder->sample_rate, &layout, decoder->sample_fmt,
                                        decoder->sample_rate, 0, nullptr);
    // The resampler keeps its own copy of the layout, so this one is released before the result is
    // looked at, on success and failure alike.
    FFmpeg().av_channel_layout_uninit(&layout);
    return ret >= 0 && FFmpeg().swr_init(resampler) >= 0;
  }
};

// Decodes the clip and then the input into one encoder. Samples pass through
// a FIFO so that the encoder always gets whole frames, whatever the rates.
class Prepender {
 public:
  // temporaryPath is built from the member, not the parameter, which has been moved from by then.
  // This relies on inputPath being declared before temporaryPath, because members are initialised
  // in declaration order.
  Prepender(std::string clipPath, std::string inputPath, CompletedFileStep finish)
      : clipPath(std::move(clipPath)),
        inputPath(std::move(inputPath)),
        temporaryPath(TemporaryPathFor(this->inputPath)),
        finish(std::move(finish)) {}

  ~Prepender() {
    FFmpeg().av_audio_fifo_free(fifo);
    FFmpeg().avcodec_free_context(&encoder);
    CloseOutput();
    // Removes the leftover of a failed run; after a successful rename the flag is off and nothing
    // is deleted.
    if (temporaryCreated) std::remove(temporaryPath.c_str());
  }

  bool Run() {
    if (!clip.Open(clipPath, "open fixed fail: ", "find fixed streaminfo fail: ")) return false;
    if (!input.Open(inputPath, "open input fail: ", "find input streaminfo fail: ")) return false;
    // With no format given, FFmpeg picks the container from the temporary path's extension, so
    // that name has to keep a usable one.
    int ret = FFmpeg().avformat_alloc_output_context2(&output, nullptr, nullptr, temporaryPath.c_str());
    if (ret < 0 || !output) {
      Report("alloc output context fail: ", ret < 0 ? ret : AVERROR(EINVAL));
      return false;
    }
    // The input's decoder comes before the encoder: OpenEncoder takes its rate and channel layout,
    // and the stream index found here leads to the codec and bit rate.
    if (!input.OpenDecoder()) {
      Report("open input decoder fail");
      return false;
    }
    if (!OpenEncoder()) {
      Report("open encoder fail");
      return false;
    }
    if (!(output->oformat->flags & AVFMT_NOFILE)) {
      ret = FFmpeg().avio_open(&output->pb, temporaryPath.c_str(), AVIO_FLAG_WRITE);
      if (ret < 0) {
        Report("avio_open tmp fail: ", ret);
        return false;
      }
      // From here until the rename the destructor is responsible for deleting the file.
      temporaryCreated = true;
    }
    ret = FFmpeg().avformat_init_output(output, nullptr);
    if (ret < 0) {
      Report("init output fail: ", ret);
      return false;
    }
    softwareName.HoldBack(output);
    ret = FFmpeg().avformat_write_header(output, nullptr);
    if (ret < 0) {
      Report("write header fail: ", ret);
      return false;
    }
    if (!clip.OpenDecoder()) {
      Report("open fixed decoder fail");
      return false;
    }
    if (!clip.CreateResampler(encoder) || !input.CreateResampler(encoder)) {
      Report("create resampler failed");
      return false;
    }
    // The size is only a start; the FIFO grows when a write needs more room.
    fifo = FFmpeg().av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, frameLength);
    if (!fifo) return false;

    // Set once for the whole run, not per source, so the input's timestamps carry on from the
    // clip's.
    nextPts = 0;
    if (!Transcode(clip)) {
      Report("process fixed failed");
      return false;
    }
    if (CopiesInputPackets()) {
      // The clip's last samples and the encoder's end go first; the file's
      // own audio follows as it is stored.
      if (!Drain() || !CopyPackets(input)) {
        Report("process input failed");
        return false;
      }
    } else {
      if (!Transcode(input)) {
        Report("process input failed");
        return false;
      }
      if (!Drain()) return false;
    }
    ret = FFmpeg().av_write_trailer(output);
    if (ret < 0) {
      Report("write trailer fail: ", ret);
      return false;
    }
    // Has to run after the trailer and before CloseOutput, since it still works on the open
    // output.
    if (!softwareName.Append(output)) {
      Report("write software name fail");
      return false;
    }
    // Closed before the finishing step and the rename, so both deal with a file this run no longer
    // holds open.
    CloseOutput();
    if (finish && !finish(temporaryPath)) {
      Report("finishing step fail");
      return false;
    }
    // The rename replaces the original in one step: it is never missing.
    if (!ReplaceDurably(temporaryPath, inputPath)) {
      Report("sync or rename tmp->orig fail");
      return false;
    }
    temporaryCreated = false;
    return true;
  }

 private:
  // Prefers the input's own codec to keep the file's format, then the container's default, then a
  // guess from the file name, and last AAC or MP3. Each candidate counts only if this FFmpeg has
  // an encoder for it; AV_CODEC_ID_NONE means none was found.
  AVCodecID ChooseEncoderId() const {
    const AVCodecID own = input.format->streams[input.stream]->codecpar->codec_id;
    if (FFmpeg().avcodec_find_encoder(own)) return own;
    const AVCodecID container = output->oformat->audio_codec;
    if (container != AV_CODEC_ID_NONE && FFmpeg().avcodec_find_encoder(container)) return container;
    const std::string name = LowerCase(temporaryPath);
    AVCodecID byName = AV_CODEC_ID_NONE;
    if (EndsWith(name, ".mp3"))
      byName = AV_CODEC_ID_MP3;
    else if (EndsWith(name, ".wav") || EndsWith(name, ".wave"))
      byName = AV_CODEC_ID_PCM_S16LE;
    else if (EndsWith(name, ".aac") || EndsWith(name, ".m4a") || EndsWith(name, ".mp4"))
      byName = AV_CODEC_ID_AAC;
    if (byName != AV_CODEC_ID_NONE && FFmpeg().avcodec_find_encoder(byName)) return byName;
    if (FFmpeg().avcodec_find_encoder(AV_CODEC_ID_AAC)) return AV_CODEC_ID_AAC;
    if (FFmpeg().avcodec_find_encoder(AV_CODEC_ID_MP3)) return AV_CODEC_ID_MP3;
    return AV_CODEC_ID_NONE;
  }

  static AVSampleFormat ChooseSampleFormat(const AVCodec* codec) {
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_FLTP;
    // The outer loop runs over the preferences, so their order beats the codec's: a codec listing
    // S32P, FLTP, S16P gets FLTP. When none of the three is listed, the codec's first format is
    // taken.
    for (AVSampleFormat preferred : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_S16P})
      for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == preferred) return preferred;
    return codec->sample_fmts[0];
  }

  bool OpenEncoder() {
    const AVCodecID id = ChooseEncoderId();
    if (id == AV_CODEC_ID_NONE) {
      Report("cannot choose encoder id");
      return false;
    }
    const AVCodec* codec = FFmpeg().avcodec_find_encoder(id);
    if (!codec) {
      std::cerr << "No encoder found for id: " << id << "\n";
      return false;
    }
    stream = FFmpeg().avformat_new_stream(output, nullptr);
    if (!stream) {
      Report("avformat_new_stream failed");
      return false;
    }
    encoder = FFmpeg().avcodec_alloc_context3(codec);
    if (!encoder) return false;
    const AVCodecContext* decoded = input.decoder;
    encoder->sample_rate = decoded->sample_rate;
    encoder->ch_layout = LayoutOf(decoded);
    encoder->sample_fmt = ChooseSampleFormat(codec);
    const int64_t bitRate = input.format->streams[input.stream]->codecpar->bit_rate;
    // Inputs that state no bit rate get 128 kbit/s.
    encoder->bit_rate = bitRate > 0 ? bitRate : 128000;
    if (id == AV_CODEC_ID_AAC) encoder->frame_size = 1024;
    // One tick is one sample per channel, which lets nextPts serve directly as a timestamp: at
    // 44100 Hz, 44100 is one second.
    encoder->time_base = AVRational{1, decoded->sample_rate};
    // Containers such as MP4 keep the codec's header apart from the packets. The flag has to be
    // set before the encoder is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (id == AV_CODEC_ID_MP3) FFmpeg().av_dict_set(&options, "strict", "experimental", 0);
    int ret = FFmpeg().avcodec_open2(encoder, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whatever
    // the result.
    FFmpeg().av_dict_free(&options);
    if (ret < 0) {
      Report("FFmpeg().avcodec_open2(enc) failed: ", ret);
      return false;
    }
    // Copied only after opening, because the encoder fills in its extra data and frame size then.
    ret = FFmpeg().avcodec_parameters_from_context(stream->codecpar, encoder);
    if (ret < 0) {
      Report("avcodec_parameters_from_context failed: ", ret);
      return false;
    }
    // Only a request: writing the header may change it, which is why packets are rescaled from the
    // encoder's time base before each write.
    stream->time_base = encoder->time_base;
    // PCM encoders take frames of any length and report no frame size; 1024 is then used as a
    // convenient block.
    const bool anySize =
        (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || encoder->frame_size <= 0;
    frameLength = anySize ? 1024 : encoder->frame_size;
    return true;
  }

  // Plain PCM encoded again in its own format would come out as the same
  // bytes: such input is copied packet by packet instead.
  bool CopiesInputPackets() const {
    // The id range spans the PCM codecs, which end where the ADPCM ones begin. block_align must be
    // positive because CopyPackets divides by it.
    const AVCodecParameters* own = input.format->streams[input.stream]->codecpar;
    return own->codec_id == encoder->codec_id && own->codec_id >= AV_CODEC_ID_PCM_S16LE &&
           own->codec_id < AV_CODEC_ID_ADPCM_IMA_QT && own->sample_rate == encoder->sample_rate &&
           own->ch_layout.nb_channels == encoder->ch_layout.nb_channels && own->block_align > 0;
  }

  bool CopyPackets(Source& source) {
    const AVCodecParameters* own = source.format->streams[source.stream]->codecpar;
    AVPacket* packet = FFmpeg().av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok && FFmpeg().av_read_frame(source.format, packet) >= 0) {
      // Whole frames only: a torn last frame is dropped, as a decoder would.
      const int samples = packet->stream_index == source.stream ? packet->size / own->block_align : 0;
      if (samples > 0) {
        packet->size = samples * own->block_align;
        // The stored timestamps count from the input's own start and would overlap the clip's, so
        // they are replaced.
        packet->pts = packet->dts = nextPts;
        packet->duration = samples;
        nextPts += samples;
        FFmpeg().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The old byte position belongs to the source file; -1 marks it unknown.
        packet->pos = -1;
        const int ret = FFmpeg().av_interleaved_write_frame(output, packet);
        if (ret < 0) {
          Report("av_interleaved_write_frame failed: ", ret);
          ok = false;
        }
      }
      FFmpeg().av_packet_unref(packet);
    }
    FFmpeg().av_packet_free(&packet);
    return ok;
  }

  // Runs one source to its end and leaves its decoder drained, so it works once per source. Less
  // than a frame may remain in the FIFO, to be joined by the next source's samples or sent by
  // Drain.
  bool Transcode(Source& source) {
    AVPacket* packet = FFmpeg().av_packet_alloc();
    AVFrame* frame = FFmpeg().av_frame_alloc();
    bool ok = packet && frame;
    while (ok && FFmpeg().av_read_frame(source.format, packet) >= 0) {
      if (packet->stream_index == source.stream) {
        const int ret = FFmpeg().avcodec_send_packet(source.decoder, packet);
        // A packet the decoder rejects is reported and skipped; ok stays true, so a damaged spot
        // does not end the run.
        if (ret < 0)
          Report("FFmpeg().avcodec_send_packet(dec) failed: ", ret);
        else
          ok = TakeFrames(source, frame);
      }
      FFmpeg().av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, which releases the frames it was
    // holding back.
    if (ok && FFmpeg().avcodec_send_packet(source.decoder, nullptr) >= 0) ok = TakeFrames(source, frame);
    // What the resampler still holds belongs to this source, before the next.
    if (ok) ok = Convert(source, nullptr, 0);
    FFmpeg().av_frame_free(&frame);
    FFmpeg().av_packet_free(&packet);
    return ok;
  }

  bool TakeFrames(Source& source, AVFrame* frame) {
    // A negative code ends the loop, usually because the decoder wants another packet; only a
    // failure in Convert makes the result false.
    while (FFmpeg().avcodec_receive_frame(source.decoder, frame) >= 0) {
      const bool ok =
          Convert(source, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      FFmpeg().av_frame_unref(frame);
      if (!ok) return false;
    }
    return true;
  }

  // Resamples into the FIFO and encodes every whole frame; null samples
  // drain the resampler.
  bool Convert(Source& source, const uint8_t** samples, int count) {
    while (true) {
      // Upper bound on the output, counting what the resampler still holds, rounded up: 1152
      // samples from 44100 to 48000 Hz with no delay come to 1253.9, so room is 1254.
      const int room = static_cast<int>(
          FFmpeg().av_rescale_rnd(FFmpeg().swr_get_delay(source.resampler, source.decoder->sample_rate) + count,
                         encoder->sample_rate, source.decoder->sample_rate, AV_ROUND_UP));
      if (room <= 0) return true;
      if (!conversion.Reserve(encoder->ch_layout.nb_channels, room, encoder->sample_fmt))
        return false;
      const int converted =
          FFmpeg().swr_convert(source.resampler, conversion.planes(), room, samples, count);
      if (converted < 0) {
        Report("swr_convert_frame failed: ", converted);
        return true;  // a single bad frame is skipped
      }
      if (converted > 0 && FFmpeg().av_audio_fifo_write(fifo, reinterpret_cast<void**>(conversion.planes()),
                                               converted) < converted)
        return false;
      if (!EncodeWholeFrames(false)) return false;
      // One pass takes in all given samples. When draining, the loop goes on until the resampler
      // yields nothing more.
      if (samples || converted == 0) return true;
    }
  }

  // Encodes frames of frameLength; with last, also the shorter remainder.
  bool EncodeWholeFrames(bool last) {
    // With frameLength 1152 and 2500 samples waiting, two frames go out and 196 samples stay; they
    // are sent only when last is true.
    while (FFmpeg().av_audio_fifo_size(fifo) >= frameLength || (last && FFmpeg().av_audio_fifo_size(fifo) > 0)) {
      const int samples = std::min(frameLength, FFmpeg().av_audio_fifo_size(fifo));
      AVFrame* frame = FFmpeg().av_frame_alloc();
      if (!frame) return false;
      // Sample count, format and layout must be set first, as av_frame_get_buffer sizes the buffer
      // from them.
      frame->nb_samples = samples;
      frame->format = encoder->sample_fmt;
      frame->sample_rate = encoder->sample_rate;
      FFmpeg().av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
      if (FFmpeg().av_frame_get_buffer(frame, 0) < 0) {
        Report("av_frame_get_buffer failed");
        FFmpeg().av_frame_free(&frame);
        return false;
      }
      FFmpeg().av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), samples);
      frame->pts = nextPts;
      // Advanced before the send, so a frame the encoder refuses leaves a gap instead of shifting
      // all later audio forward.
      nextPts += samples;
      const int ret = FFmpeg().avcodec_send_frame(encoder, frame);
      FFmpeg().av_frame_free(&frame);
      if (ret < 0) {
        Report(last ? "avcodec_send_frame failed on flush" : "avcodec_send_frame failed");
        continue;
      }
      if (!WritePackets("av_interleaved_write_frame failed: ")) return false;
    }
    return true;
  }

  // A packet that cannot be written would leave a broken file: fail the run.
  bool WritePackets(const char* failure) {
    AVPacket* packet = FFmpeg().av_packet_alloc();
    if (!packet) return false;
    bool ok = true;
    // Ends when the encoder needs more input or, after Drain's null frame, has nothing left.
    while (ok && FFmpeg().avcodec_receive_packet(encoder, packet) >= 0) {
      FFmpeg().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int ret = FFmpeg().av_interleaved_write_frame(output, packet);
      if (ret < 0) {
        Report(failure, ret);
        ok = false;
      }
      FFmpeg().av_packet_unref(packet);
    }
    FFmpeg().av_packet_free(&packet);
    return ok;
  }

  // Sends the short remainder and then the null frame that ends the stream. The encoder takes no
  // more frames after that, so this comes after the last Transcode.
  bool Drain() {
    if (!EncodeWholeFrames(true)) return false;
    const int ret = FFmpeg().avcodec_send_frame(encoder, nullptr);
    if (ret < 0) {
      Report("avcodec_send_frame failed on flush");
      return false;
    }
    return WritePackets("write_frame(flush) failed: ");
  }

  void CloseOutput() {
    // Makes a second call harmless: Run closes the output on success, and the destructor calls
    // this again.
    if (!output) return;
    if (!(output->oformat->flags & AVFMT_NOFILE)) FFmpeg().avio_closep(&output->pb);
    FFmpeg().avformat_free_context(output);
    output = nullptr;
  }

  const std::string clipPath;
  const std::string inputPath;
  const std::string temporaryPath;
  const CompletedFileStep finish;
  bool temporaryCreated = false;
  TrailingWavSoftwareName softwareName;
  Source clip;
  Source input;
  AVFormatContext* output = nullptr;
  // Owned by output and freed with it.
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  AVAudioFifo* fifo = nullptr;
  // Samples per channel in one encoder frame; OpenEncoder sets the final value.
  int frameLength = 1024;
  // Scratch space for both sources; its content is copied to the FIFO before the next conversion
  // overwrites it.
  SampleBuffer conversion;
  // Samples per channel handed on so far, advanced by both EncodeWholeFrames and CopyPackets.
  int64_t nextPts = 0;
};

}  // namespace

bool PrependAudio(const std::string& clipPath, const std::string& inputPath,
                  const CompletedFileStep& finish) {
  if (clipPath.empty() || inputPath.empty()) {
    Report("Empty file path");
    return false;
  }
  if (!FileExists(clipPath) || !FileExists(inputPath)) {
    Report("file not exists");
    return false;
  }
  // The temporary Prepender is destroyed at the end of this statement, so all cleanup is done
  // before the caller gets the result.
  return Prepender(clipPath, inputPath, finish).Run();
}

bool PrependAudioBatch(const std::string& clipPath, const std::vector<std::string>& inputPaths,
                       const CompletedFileStep& finish) {
  if (clipPath.empty() || inputPaths.empty()) {
    Report("Empty paths provided");
    return false;
  }
  // This setting is global to FFmpeg and stays in force after the batch.
  FFmpeg().av_log_set_level(AV_LOG_INFO);
  bool all = true;
  for (const std::string& path : inputPaths) {
    std::cerr << "Processing: " << path << "\n";
    const bool done = PrependAudio(clipPath, path, finish);
    std::cerr << (done ? "Success: " : "Failed to prepend audio: ") << path << "\n";
    // The file is processed before this line, so an earlier failure cannot short-circuit the work:
    // results true, false, true still handle three files and give false.
    all = all && done;
  }
  return all;
}

}  // namespace media
