#pragma once

// FFmpeg's four libraries bring about eighty more shared objects with them
// (every codec library they were built with). Linked into the program, the
// dynamic loader maps and relocates all of them before main(), on every start;
// opened here on first use instead, they cost the start-up nothing. The
// functions keep FFmpeg's own names and signatures, reached as FFmpeg().name.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace media {

// Every FFmpeg function the engine calls.
#define QUORVEL_FFMPEG_FUNCTIONS(X) \
  X(av_audio_fifo_alloc) \
  X(av_audio_fifo_free) \
  X(av_audio_fifo_read) \
  X(av_audio_fifo_realloc) \
  X(av_audio_fifo_size) \
  X(av_audio_fifo_write) \
  X(av_channel_layout_copy) \
  X(av_channel_layout_default) \
  X(av_channel_layout_uninit) \
  X(av_dict_free) \
  X(av_dict_get) \
  X(av_dict_set) \
  X(av_dump_format) \
  X(av_find_best_stream) \
  X(av_find_input_format) \
  X(av_frame_alloc) \
  X(av_frame_free) \
  X(av_frame_get_buffer) \
  X(av_frame_unref) \
  X(av_freep) \
  X(av_guess_format) \
  X(av_interleaved_write_frame) \
  X(av_log_set_level) \
  X(av_malloc) \
  X(av_opt_set) \
  X(av_packet_alloc) \
  X(av_packet_free) \
  X(av_packet_rescale_ts) \
  X(av_packet_unref) \
  X(av_read_frame) \
  X(av_rescale_rnd) \
  X(av_sample_fmt_is_planar) \
  X(av_samples_alloc_array_and_samples) \
  X(av_strdup) \
  X(av_strerror) \
  X(av_write_trailer) \
  X(avcodec_alloc_context3) \
  X(avcodec_find_decoder) \
  X(avcodec_find_encoder) \
  X(avcodec_free_context) \
  X(avcodec_open2) \
  X(avcodec_parameters_from_context) \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame) \
  X(avcodec_receive_packet) \
  X(avcodec_send_frame) \
  X(avcodec_send_packet) \
  X(avformat_alloc_context) \
  X(avformat_alloc_output_context2) \
  X(avformat_close_input) \
  X(avformat_find_stream_info) \
  X(avformat_free_context) \
  X(avformat_init_output) \
  X(avformat_new_stream) \
  X(avformat_open_input) \
  X(avformat_write_header) \
  X(avio_alloc_context) \
  X(avio_closep) \
  X(avio_context_free) \
  X(avio_flush) \
  X(avio_open) \
  X(avio_seek) \
  X(avio_size) \
  X(avio_w8) \
  X(avio_wl32) \
  X(avio_write) \
  X(swr_alloc_set_opts2) \
  X(swr_convert) \
  X(swr_free) \
  X(swr_get_delay) \
  X(swr_init)

struct FFmpegFunctions {
#define QUORVEL_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_POINTER)
#undef QUORVEL_FFMPEG_POINTER
};

// The functions. Opens the libraries once, from any thread, if nobody has yet;
// a program whose FFmpeg cannot be opened could not have started when it was
// linked in, so it stops here with the loader's reason instead.
const FFmpegFunctions& FFmpeg();

}  // namespace media
