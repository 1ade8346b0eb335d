#pragma once

#include <QString>

namespace quorvel {

// What a RIFF/WAVE file's own header says of its samples.
enum class WaveHeader {
    kNotWave,  // no RIFF/WAVE file: nothing to judge by
    kWhole,    // its "data" chunk holds samples and lies whole within the file
    kBroken,   // no "data" chunk, an empty one, or one cut short
};

// Reads only the chunk headers, each bounded by the bytes left in the file.
WaveHeader CheckWaveHeader(const QString& path);

}  // namespace quorvel
