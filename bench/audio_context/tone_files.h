#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/ai/fragment.h"
#include "audio/context/audio_context.h"

namespace quorvel::bench {

// The program's temporary folder, made at the first call and named after it.
inline std::filesystem::path WorkFolder(const char* name) {
    static const std::filesystem::path folder = [name] {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return folder;
}

// A sine tone at 44.1 kHz, the same on every channel, written by ffmpeg.
inline void MakeTone(const std::string& path, double seconds, int channels, int frequency) {
    std::string wave = "0.3*sin(" + std::to_string(frequency) + "*2*PI*t)";
    std::string expression = wave;
    for (int c = 1; c < channels; ++c) expression += "|" + wave;
    const std::string command = "ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + expression +
                                ":s=44100:d=" + std::to_string(seconds) + "' '" + path + "'";
    if (std::system(command.c_str()) != 0) std::abort();
}

// The bytes of a file, whole.
inline std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

// A singing track of `seconds` whose one pattern is `wave` again and again, one
// fragment of `fragment_seconds` after the other; returns the track.
inline int AddRepeatedSingingTrack(audio::AudioContext& engine, const std::vector<char>& wave, double seconds,
                                   double fragment_seconds) {
    const int track = engine.addTrack(0);
    const int64_t pattern = engine.addAISingerPattern(track, 0, seconds, 0, seconds);
    for (double start = 0; start < seconds; start += fragment_seconds) {
        engine.addAISingerFragment(
            track, pattern,
            std::make_shared<audio::Fragment>(wave.data(), static_cast<int64_t>(wave.size()), start,
                                              start + fragment_seconds, start, start + 0.05,
                                              start + fragment_seconds - 0.05, start + fragment_seconds, 44100));
    }
    return track;
}

}  // namespace quorvel::bench
