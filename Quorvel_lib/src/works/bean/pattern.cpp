/*
 * Implements the state shared by all clips and records which kind of change was made. Moving or
 * resizing the content raises geometry_changed_, while changing the audible window marks the
 * pattern dirty.
 */
#include "works/bean/pattern.h"

#include <utility>

#include "util/constants.h"
#include "util/object_identity.h"

namespace quorvel {

Pattern::Pattern(QString name, int real_pos, int real_dur, int play_pos, int play_dur)
    : identity_(NextObjectIdentity()),
      real_pos_(real_pos),
      real_dur_(real_dur),
      play_pos_(play_pos),
      play_dur_(play_dur),
      name_(std::move(name)) {}

const QString& Pattern::name() const {
    return name_.isEmpty() ? untitled_pattern_name : name_;
}

// Positions and durations are left out because the clone gets those from its constructor. The raw
// name is copied, so an unnamed pattern stays unnamed.
void Pattern::CopyPatternFieldsTo(Pattern& clone) const {
    clone.name_ = name_;
    clone.is_mute_ = is_mute_;
    clone.later_fields_ = later_fields_;
    clone.track_index_ = track_index_;
}

void Pattern::set_real_pos(int real_pos) {
    real_pos_ = real_pos;
    geometry_changed_.exchange(true);
}

void Pattern::set_real_dur(int real_dur) {
    real_dur_ = real_dur;
    geometry_changed_.exchange(true);
}

void Pattern::set_play_pos(int play_pos) {
    is_dirty = true;
    play_pos_ = play_pos;
}

void Pattern::set_play_dur(int play_dur) {
    is_dirty = true;
    play_dur_ = play_dur;
}

}  // namespace quorvel
