/*
 * Keeps a track's ordered list of patterns and stamps the ids on those it takes in. AddPattern
 * goes through InsertPattern, so ids and the AdoptPattern hook are handled in one place.
 */
#include "works/bean/pattern_track.h"

#include <glog/logging.h>

#include <algorithm>

namespace quorvel {

void PatternTrack::AddPattern(const std::shared_ptr<Pattern>& pattern) {
    InsertPattern(pattern_count(), pattern);
}

void PatternTrack::InsertPattern(int index, const std::shared_ptr<Pattern>& pattern) {
    if (pattern == nullptr) {
        LOG(INFO) << "quorvel::PatternTrack::AddPattern" << " pattern is nullptr";
        return;
    }
    // Both ids are set before the hook runs, so an override can rely on them.
    pattern->id.track_id = identity();
    pattern->id.pattern_id = pattern->identity();
    AdoptPattern(*pattern);
    // Clamping turns an index past the end into an append: with three patterns, 9 becomes 3 and -2
    // becomes 0.
    patterns_.insert(std::clamp(index, 0, pattern_count()), pattern);
}

void PatternTrack::AdoptPattern(Pattern&) {}

void PatternTrack::CopyPatternTrackTo(PatternTrack& clone) const {
    CopyTrackFieldsTo(clone);
    for (const std::shared_ptr<Pattern>& pattern : patterns_) {
        clone.AddPattern(pattern->Clone());
    }
}

std::shared_ptr<Pattern> PatternTrack::GetPattern(int index) const {
    if (index < 0 || index >= patterns_.size()) {
        return nullptr;
    }
    return patterns_.at(index);
}

// Gives -1 when the pattern is not listed; it compares pointers, so a clone does not match.
int PatternTrack::IndexOfPattern(const std::shared_ptr<Pattern>& pattern) const {
    return static_cast<int>(patterns_.indexOf(pattern));
}

void PatternTrack::RemovePattern(const std::shared_ptr<Pattern>& pattern) {
    patterns_.removeOne(pattern);
}

// Just pattern_id counts, so a stale track or audio id still finds the pattern.
std::shared_ptr<Pattern> PatternTrack::FindPattern(const PatternID& id) const {
    return FindPatternById(id.pattern_id);
}

std::shared_ptr<Pattern> PatternTrack::FindPatternById(std::int64_t pattern_id) const {
    if (patterns_.isEmpty()) {
        LOG(ERROR) << "Pattern list is empty ";
        return nullptr;
    }
    for (const std::shared_ptr<Pattern>& pattern : patterns_) {
        if (pattern->identity() == pattern_id) {
            return pattern;
        }
    }
    LOG(ERROR) << "Cannot found pattern " << pattern_id;
    return nullptr;
}

}  // namespace quorvel
