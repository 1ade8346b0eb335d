#pragma once

#include <QList>
#include <memory>

#include "works/bean/note.h"
#include "works/bean/pattern.h"
#include "works/bean/track.h"

namespace quorvel {

// A track that holds clips, in the order they were added. A singing track holds
// only singing patterns and an audio track only audio patterns; callers keep that.
class PatternTrack : public Track {
public:
    using Track::Track;

    // Takes the pattern in: it gets this track's identity and its own, and a
    // singing track hands it its singer. Adding a pattern twice lists it twice.
    void AddPattern(const std::shared_ptr<Pattern>& pattern);
    // The same at a place in the list (clamped to it), so an undone removal puts
    // the pattern back where it was.
    void InsertPattern(int index, const std::shared_ptr<Pattern>& pattern);
    // Null for an index outside 0 .. pattern_count() - 1.
    std::shared_ptr<Pattern> GetPattern(int index) const;
    int pattern_count() const { return static_cast<int>(patterns_.size()); }
    bool IsEmpty() const { return patterns_.isEmpty(); }
    const QList<std::shared_ptr<Pattern>>& patterns() const { return patterns_; }
    int IndexOfPattern(const std::shared_ptr<Pattern>& pattern) const;
    // The pattern keeps its PatternID, so an undo can put it back as it was.
    void RemovePattern(const std::shared_ptr<Pattern>& pattern);
    std::shared_ptr<Pattern> FindPattern(const PatternID& id) const;
    std::shared_ptr<Pattern> FindPatternById(std::int64_t pattern_id) const;

    // The note the recording guide is sounding on this track; memory only.
    const std::shared_ptr<Note>& monitor_note() const { return monitor_note_; }
    void set_monitor_note(const std::shared_ptr<Note>& note) { monitor_note_ = note; }

protected:
    // Copies the track fields and adds a clone of every pattern to the clone.
    void CopyPatternTrackTo(PatternTrack& clone) const;
    // What a kind of track does to a pattern it takes in, after the identities.
    virtual void AdoptPattern(Pattern& pattern);

private:
    QList<std::shared_ptr<Pattern>> patterns_;
    std::shared_ptr<Note> monitor_note_;
};

}  // namespace quorvel
