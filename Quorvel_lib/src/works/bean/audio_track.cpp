/*
 * Creates audio tracks with a preset colour; Clone fills a new one through the base class's copy
 * helper.
 */
#include "works/bean/audio_track.h"

namespace quorvel {

AudioTrack::AudioTrack() : PatternTrack(kAudio) {
    set_color(QStringLiteral("#50B9FA"));
}

std::shared_ptr<Track> AudioTrack::Clone() const {
    auto clone = std::make_shared<AudioTrack>();
    CopyPatternTrackTo(*clone);
    return clone;
}

}  // namespace quorvel
