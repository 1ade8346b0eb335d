/*
 * Writes the four ids of a pattern on one line, for log messages.
 */
#include "works/bean/pattern_id.h"

namespace quorvel {

std::ostream& operator<<(std::ostream& out, const PatternID& id) {
    return out << "Track id " << id.track_id << ", pattern id " << id.pattern_id << "Audio track id "
               << id.audio_track_id << ", audio pattern id " << id.audio_pattern_id;
}

}  // namespace quorvel
