/*
 * Gives each new track its own identity and copies the mixer and display fields into a clone,
 * whose identity and engine node stay its own.
 */
#include "works/bean/track.h"

#include "util/object_identity.h"

namespace quorvel {

Track::Track(int track_type) : identity_(NextObjectIdentity()), track_type_(track_type) {}

void Track::CopyTrackFieldsTo(Track& clone) const {
    clone.volume_ = volume_;
    clone.pan_ = pan_;
    clone.mute_ = mute_;
    clone.name_ = name_;
    clone.solo_ = solo_;
    clone.color_ = color_;
    clone.track_type_ = track_type_;
    clone.later_fields_ = later_fields_;
}

}  // namespace quorvel
