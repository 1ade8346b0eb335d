#include "works/bean/sing_track.h"

#include "works/bean/sing_pattern.h"

namespace quorvel {

SingTrack::SingTrack() : SingTrack(QString(), QString()) {}

SingTrack::SingTrack(const QString& color, const QString& singer_id) : PatternTrack(kSing), ai_singer_id_(singer_id) {
    set_color(color);
}

void SingTrack::set_ai_singer_id(const QString& singer_id) {
    ai_singer_id_ = singer_id;
    for (const std::shared_ptr<Pattern>& pattern : patterns()) {
        if (pattern->type() == Pattern::kSing) {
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
