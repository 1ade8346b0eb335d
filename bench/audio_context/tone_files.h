#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace quorvel::bench
