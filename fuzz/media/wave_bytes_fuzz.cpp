// Any bytes handed over as a singing wave are decoded or refused, never opened
// through a container outside the allow-list.
#include <glog/logging.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/codec/audio_container_allow_list.h"
#include "media/codec/ffmpeg_audio_decoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FLAGS_minloglevel = google::GLOG_FATAL;
    av_log_set_level(AV_LOG_QUIET);
    // Inputs here are a few kilobytes; a header claiming gigabytes of tables
    // gets FFmpeg's own refusal instead of exhausting the fuzzer's memory.
    av_max_alloc(std::size_t{16} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int64_t>(size);
    const bool allowed = media::AudioContainerAllowList::DemuxerFor(data, length) != nullptr;
    media::FFmpegAudioDecoder decoder;
    const media::AudioFormat mono{1, 8000, 3};
    const bool opened = decoder.openAllowedMemory(data, length, &mono);
    if (opened && !allowed) {
        __builtin_trap();
    }
    if (opened) {
        float* samples = nullptr;
        decoder.decode(&samples, 0.5);
        std::free(samples);
    }
    return 0;
}
