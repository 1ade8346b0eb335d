/*
 * Flattens the notes of the singing patterns other than the shown one into spans of absolute
 * ticks, and redoes it when a fingerprint of the work differs. Refresh takes the fingerprint with
 * SourceOf and, on a difference, stores it and calls Read; IsStale makes the same comparison and
 * changes nothing. SourceOf and Read walk the work through the same visitor and skip the same
 * pattern, so whatever Read copies from a pattern must show in the fingerprint.
 */
#include "view/piano/guide_notes.h"

#include <memory>

#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// The work's singing tracks and their patterns, in order.
template <typename Visit>
void ForEachSingPattern(const Work& work, Visit&& visit) {
    for (const std::shared_ptr<Track>& track : work.tracks()) {
        auto sing_track = std::dynamic_pointer_cast<SingTrack>(track);
        if (track->type() != Track::kSing || sing_track == nullptr) {
            continue;
        }
        for (const std::shared_ptr<Pattern>& pattern : sing_track->patterns()) {
            if (auto sing = std::dynamic_pointer_cast<SingPattern>(pattern)) {
                visit(*sing_track, *sing);
            }
        }
    }
}

}  // namespace

bool GuideNotes::Refresh(const Work& work, const SingPattern* shown, int key_count) {
    std::vector<quint64> source = SourceOf(work, shown);
    if (read_ && source == source_) {
        return false;
    }
    source_ = std::move(source);
    read_ = true;
    Read(work, shown, key_count);
    return true;
}

bool GuideNotes::IsStale(const Work& work, const SingPattern* shown) const {
    // Before the first read the answer is true without walking the work.
    return !read_ || SourceOf(work, shown) != source_;
}

std::vector<quint64> GuideNotes::SourceOf(const Work& work, const SingPattern* shown) {
    // Every edit of a pattern's notes marks it dirty, which counts a version.
    std::vector<quint64> source{reinterpret_cast<quintptr>(shown), Note::validity_changes()};
    const SingTrack* last_track = nullptr;
    ForEachSingPattern(work, [&](const SingTrack& track, const SingPattern& sing) {
        if (&sing == shown) {
            // Its notes are no guide: its edits change no bar.
            return;
        }
        // A track's pointer and colour go in once, ahead of its first counted pattern: one track
        // with two such patterns gives 2 + 2 + 5 + 5 = 14 numbers, the two at the head included.
        if (&track != last_track) {
            last_track = &track;
            source.push_back(reinterpret_cast<quintptr>(&track));
            source.push_back(QColor::fromString(track.color()).rgba64());
        }
        source.insert(source.end(), {static_cast<quint64>(sing.identity()), sing.is_dirty.version(),
                                     static_cast<quint64>(sing.real_pos()), static_cast<quint64>(sing.real_dur()),
                                     static_cast<quint64>(sing.notes().size())});
    });
    return source;
}

void GuideNotes::Read(const Work& work, const SingPattern* shown, int key_count) {
    patterns_.clear();
    ForEachSingPattern(work, [&](const SingTrack& track, const SingPattern& sing) {
        if (&sing == shown) {
            return;
        }
        // The reference stays valid for this visit, since patterns_ grows again no earlier than
        // the next one.
        Pattern& pattern = patterns_.emplace_back();
        pattern.colour = QColor::fromString(track.color());
        pattern.real_pos = sing.real_pos();
        pattern.real_dur = sing.real_dur();
        pattern.notes.reserve(sing.notes().size());
        for (const std::shared_ptr<Note>& note : sing.notes()) {
            const int key = note->key_index();
            // Keys run from 0 to key_count - 1. Note starts count from their pattern, so start 480
            // in a pattern at 1920 becomes 2400.
            if (note->IsValid() && key >= 0 && key < key_count) {
                pattern.notes.push_back({note->start() + pattern.real_pos, note->width(), key});
            }
        }
    });
}

}  // namespace quorvel
