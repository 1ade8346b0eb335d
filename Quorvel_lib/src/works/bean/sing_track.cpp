/*
 * Keeps the singer of a track and of its singing patterns in step: set_ai_singer_id pushes a new
 * id into the patterns already held, and AdoptPattern gives a single pattern the track's current
 * id. Patterns of another type are left alone.
 */
#include "works/bean/sing_track.h"

#include "works/bean/sing_pattern.h"

namespace quorvel {

SingTrack::SingTrack() : SingTrack(QString(), QString()) {}

SingTrack::SingTrack(const QString& color, const QString& singer_id) : PatternTrack(kSing), ai_singer_id_(singer_id) {
    set_color(color);
}

std::shared_ptr<Track> SingTrack::Clone() const {
    // Colour and singer go in through the constructor, while the clone has no patterns to update.
    auto clone = std::make_shared<SingTrack>(color(), ai_singer_id_);
    clone->is_reverb_open_ = is_reverb_open_;
    clone->reverb_type_ = reverb_type_;
    clone->reverb_db_ = reverb_db_;
    clone->is_rap_track_ = is_rap_track_;
    CopyPatternTrackTo(*clone);
    return clone;
}

void SingTrack::set_ai_singer_id(const QString& singer_id) {
    ai_singer_id_ = singer_id;
    for (const std::shared_ptr<Pattern>& pattern : patterns()) {
        if (pattern->type() == Pattern::kSing) {
            // The cast is unchecked and relies on the type test above.
            static_cast<SingPattern&>(*pattern).set_singer_id(singer_id);
        }
    }
}

void SingTrack::AdoptPattern(Pattern& pattern) {
    if (pattern.type() == Pattern::kSing) {
        static_cast<SingPattern&>(pattern).set_singer_id(ai_singer_id_);
    }
}

}  // namespace quorvel
