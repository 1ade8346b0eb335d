#pragma once

#include <string>

namespace quorvel {

class Track;

// Serialises one track as the SingingTrack or AudioTrack message that the
// project file packs into its track list. The bytes equal those of the full
// generated message, but the dense curve lines are written straight to the
// output instead of as one message object per node.
class TrackRecordEncoder {
public:
    // The packed type URL: the default prefix and the message's full name.
    static std::string TypeUrl(const Track& track);
    static std::string Encode(const Track& track);
};

}  // namespace quorvel
