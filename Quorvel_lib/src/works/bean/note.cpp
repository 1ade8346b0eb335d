/*
 * Holds the parts of a note that do more than read or set one field: deep copies, the rule that
 * ties predicted rap pitches to the user's consonant, and the tests for vibrato and slurs. Clone
 * yields a note with a new identity, and SnapshotCopy builds on it and puts the old identity back.
 */
#include "works/bean/note.h"

#include <glog/logging.h>

#include <cfloat>

#include "util/object_identity.h"

namespace quorvel {

Note::Note(int start, int width, int key)
    : identity_(NextObjectIdentity()),
      start_(start),
      width_(width),
      key_index_(key),
      lyric_(QStringLiteral("啦")),
      pronouncing_(QStringLiteral("la")),
      vibrato_(std::make_shared<Vibrato>()) {}

std::shared_ptr<Note> Note::Clone() const {
    auto copy = std::make_shared<Note>(start_, width_, key_index_);
    copy->lyric_ = lyric_;
    copy->pronouncing_ = pronouncing_;
    copy->later_fields_ = later_fields_;
    copy->user_consonant_len_ = user_consonant_len_;
    copy->consonant_len_ = consonant_len_;
    copy->user_sp_len_ = user_sp_len_;
    copy->sp_len_ = sp_len_;
    copy->vibrato_->CopyFrom(vibrato_);
    copy->flag_ = flag_;
    // Assigned directly rather than through set_validate_state, so copying a note does not raise
    // validity_changes.
    copy->validate_state_ = validate_state_;
    copy->tone_ = tone_;
    copy->rap_base_pitch_ = rap_base_pitch_;
    copy->left_pitch = left_pitch;
    copy->right_pitch = right_pitch;
    copy->predicted_left_pitch = predicted_left_pitch;
    copy->predicted_right_pitch = predicted_right_pitch;
    return copy;
}

std::shared_ptr<Note> Note::SnapshotCopy() const {
    std::shared_ptr<Note> copy = Clone();
    copy->identity_ = identity_;
    return copy;
}

void Note::SetUserConsonantLen(int len) {
    user_consonant_len_ = len;
    predicted_left_pitch = -1.0f;
    predicted_right_pitch = -1.0f;
}

// The end must lie past the start by more than rounding noise, so equal percentages mean no
// vibrato.
bool Note::HasVibrato() const {
    return vibrato_->end_percent() > vibrato_->start_percent() + FLT_EPSILON;
}

void Note::CopyVibratoFrom(const std::shared_ptr<Note>& other) {
    if (other == nullptr) {
        return;
    }
    vibrato_->CopyFrom(other->vibrato_);
}

// A leading hyphen in either text is enough, so a note with the lyric "-" is a slur whatever its
// pronunciation says.
bool Note::IsSlur() const {
    return lyric_.startsWith(QLatin1Char('-')) || pronouncing_.startsWith(QLatin1Char('-'));
}

void Note::Print() const {
    LOG(INFO) << lyric_.toStdString() << ", pos " << start_ << ", dur " << width_ << " pitch: " << key_index_
              << " py: " << pronouncing_.toStdString();
}

}  // namespace quorvel
