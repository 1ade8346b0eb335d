#include "works/bean/audio_track.h"

namespace quorvel {

AudioTrack::AudioTrack() : PatternTrack(kAudio) {
    set_color(QStringLiteral("#50B9FA"));
}

}  // namespace quorvel
