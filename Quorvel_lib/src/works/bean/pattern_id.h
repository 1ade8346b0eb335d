#pragma once

#include <QHashFunctions>
#include <cstdint>
#include <functional>
#include <ostream>

namespace quorvel {

// Names one pattern across the model, the rendering pipeline and the audio engine.
// pattern_id and track_id are the identities of the pattern and of its track
// (0 before the pattern is added to a track); the audio ids are -1 until the audio
// engine holds the pattern.
struct PatternID {
    std::int64_t pattern_id = 0;
    std::int64_t track_id = 0;
    std::int32_t audio_track_id = -1;
    std::int64_t audio_pattern_id = -1;

    // The engine may renumber the track node, so audio_track_id takes no part.
    bool operator==(const PatternID& other) const {
        return pattern_id == other.pattern_id && track_id == other.track_id &&
               audio_pattern_id == other.audio_pattern_id;
    }
    bool operator!=(const PatternID& other) const { return !(*this == other); }
    // One entry per pattern in ordered maps.
    bool operator<(const PatternID& other) const { return pattern_id < other.pattern_id; }
};

std::ostream& operator<<(std::ostream& out, const PatternID& id);

inline size_t qHash(const PatternID& id, size_t seed = 0) noexcept {
    return ::qHash(static_cast<qint64>(id.pattern_id), seed);
}

}  // namespace quorvel

template <>
struct std::hash<quorvel::PatternID> {
    size_t operator()(const quorvel::PatternID& id) const noexcept {
        return std::hash<std::int64_t>()(id.pattern_id);
    }
};
