#pragma once

#include "works/bean/pattern_track.h"

namespace quorvel {

// A track that plays audio patterns.
class AudioTrack : public PatternTrack {
public:
    AudioTrack();

    int type() const override { return kAudio; }
    std::shared_ptr<Track> Clone() const override;
};

}  // namespace quorvel
