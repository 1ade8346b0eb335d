/*
 * Copies a work's timing and sing patterns into a snapshot that a render can read while editing
 * goes on. Take walks the tracks and stores for each sing pattern a copy, a weak link to the
 * original and the track's singer; Find and TrackSingerId search those entries. RestoreDirty
 * follows the weak links back to the originals when the render did not happen.
 */
#include "works/snapshot/work_snapshot.h"

#include "works/bean/model_clone.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

std::shared_ptr<const WorkSnapshot> WorkSnapshot::Take(const std::shared_ptr<Work>& work, bool clear_dirty) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<WorkSnapshot> snapshot(new WorkSnapshot());
    snapshot->cleared_dirty_ = clear_dirty;
    // Created before the null check, so timing() is non-null even for a null work.
    snapshot->timing_ = std::make_shared<Work>();
    if (work == nullptr) {
        return snapshot;
    }
    CopyTimingInto(*work, *snapshot->timing_);
    for (const std::shared_ptr<Track>& track : work->GetSingTracks()) {
        const auto* sing_track = dynamic_cast<const SingTrack*>(track.get());
        const auto* pattern_track = dynamic_cast<const PatternTrack*>(track.get());
        if (pattern_track == nullptr) {
            continue;
        }
        for (const std::shared_ptr<Pattern>& pattern : pattern_track->patterns()) {
            auto sing = std::dynamic_pointer_cast<SingPattern>(pattern);
            if (sing == nullptr) {
                continue;
            }
            PatternEntry entry;
            entry.copy = sing->SnapshotCopy();
            entry.source = sing;
            // A pattern track that is no SingTrack can still hold sing patterns; its entries get
            // an empty singer id.
            entry.track_singer_id = sing_track != nullptr ? sing_track->ai_singer_id() : QString();
            if (clear_dirty) {
                // Exchanged rather than read then cleared: an edit landing in
                // between would otherwise be lost.
                entry.copy->is_dirty = sing->is_dirty.exchange(false);
            }
            snapshot->patterns_.append(std::move(entry));
        }
    }
    return snapshot;
}

// The pointer leads into the snapshot's own list, so the caller must keep the snapshot alive while
// using it.
const WorkSnapshot::PatternEntry* WorkSnapshot::Find(const PatternID& id) const {
    for (const PatternEntry& entry : patterns_) {
        if (entry.copy->id.pattern_id == id.pattern_id && entry.copy->id.track_id == id.track_id) {
            return &entry;
        }
    }
    return nullptr;
}

// The answer comes from the pattern entries, so a singing track without sing patterns gives an
// empty id too.
QString WorkSnapshot::TrackSingerId(std::int64_t track_id) const {
    for (const PatternEntry& entry : patterns_) {
        if (entry.copy->id.track_id == track_id) {
            return entry.track_singer_id;
        }
    }
    return QString();
}

void WorkSnapshot::RestoreDirty() const {
    if (!cleared_dirty_) {
        return;
    }
    for (const PatternEntry& entry : patterns_) {
        // Patterns that were clean when copied are left alone; marking them would render them
        // again for nothing.
        if (!entry.copy->is_dirty) {
            continue;
        }
        // The original may have been deleted since the copy; then there is nothing to mark.
        if (std::shared_ptr<SingPattern> source = entry.source.lock()) {
            source->is_dirty = true;
        }
    }
}

}  // namespace quorvel
