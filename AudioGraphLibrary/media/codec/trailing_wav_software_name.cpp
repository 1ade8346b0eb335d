/*
 * Moves the software name of a WAV output from the metadata to a chunk after the samples. HoldBack
 * stores the name and Append writes it, so the same object must live through the whole export. An
 * empty name means there is nothing to append.
 */
#include "media/codec/trailing_wav_software_name.h"

#include <cstdint>
#include <cstring>

#include "media/codec/ffmpeg_library.h"

namespace media {

namespace {

// What avformat_init_output records as the writing program; the WAV muxer
// renames it to the INFO field ISFT.
constexpr const char* kSoftwareKey = "encoder";

}  // namespace

void TrailingWavSoftwareName::HoldBack(AVFormatContext* output) {
  name.clear();
  if (!output || !output->oformat || std::strcmp(output->oformat->name, "wav") != 0) return;
  const AVDictionaryEntry* entry = FFmpeg().av_dict_get(output->metadata, kSoftwareKey, nullptr, AV_DICT_MATCH_CASE);
  if (!entry || !*entry->value) return;
  // Copied before the removal below, which frees the entry's value.
  name = entry->value;
  // A null value deletes the key, so the muxer finds no name to write.
  FFmpeg().av_dict_set(&output->metadata, kSoftwareKey, nullptr, 0);
}

bool TrailingWavSoftwareName::Append(AVFormatContext* output) const {
  if (name.empty()) return true;
  AVIOContext* io = output ? output->pb : nullptr;
  if (!io || !(io->seekable & AVIO_SEEKABLE_NORMAL)) return false;
  // A text field holds its terminating zero and is padded to an even size.
  const uint32_t text = static_cast<uint32_t>(name.size() + 1);
  // For "Lavf", text is 5 and field is 8 + 5 + 1 = 14; the whole chunk adds 12 + 14 = 26 bytes.
  const uint32_t field = 8 + text + (text & 1);
  FFmpeg().avio_flush(io);
  const int64_t start = FFmpeg().avio_size(io);
  const int64_t end = start + 12 + field;
  if (start < 12 || (start & 1) || end - 8 > INT64_C(0xFFFFFFFF)) return false;
  FFmpeg().avio_seek(io, start, SEEK_SET);
  FFmpeg().avio_write(io, reinterpret_cast<const unsigned char*>("LIST"), 4);
  FFmpeg().avio_wl32(io, 4 + field);
  FFmpeg().avio_write(io, reinterpret_cast<const unsigned char*>("INFOISFT"), 8);
  FFmpeg().avio_wl32(io, text);
  FFmpeg().avio_write(io, reinterpret_cast<const unsigned char*>(name.c_str()), static_cast<int>(text));
  if (text & 1) FFmpeg().avio_w8(io, 0);
  // Offset 4 holds the RIFF size, which leaves out the first 8 bytes of the file.
  FFmpeg().avio_seek(io, 4, SEEK_SET);
  FFmpeg().avio_wl32(io, static_cast<uint32_t>(end - 8));
  FFmpeg().avio_seek(io, end, SEEK_SET);
  FFmpeg().avio_flush(io);
  return io->error >= 0;
}

}  // namespace media
