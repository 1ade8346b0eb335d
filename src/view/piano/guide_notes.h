#pragma once

#include <QColor>
#include <QtGlobal>

#include <vector>

namespace quorvel {

class SingPattern;
class Work;

// The notes of the patterns other than the shown one, as their guide bars need
// them: read from the work only when a pattern, its place, its content's
// version, a track's colour or a note's validity changed. A zoom collects every
// guide bar anew, and zoomed out visiting thousands of note objects for it was
// a large part of a notch.
class GuideNotes {
public:
    // A valid note on a key of the scene, in the work's ticks.
    struct Span {
        int start;
        int width;
        int key;
    };
    // A pattern's notes in its order, and its track's colour.
    struct Pattern {
        QColor colour;
        int real_pos;
        int real_dur;
        std::vector<Span> notes;
    };

    // Reads the work's notes again if what they come of changed; true then.
    bool Refresh(const Work& work, const SingPattern* shown, int key_count);
    // Whether Refresh would read them again.
    bool IsStale(const Work& work, const SingPattern* shown) const;
    const std::vector<Pattern>& patterns() const { return patterns_; }

private:
    // What the notes come of; the same whenever they would come out the same.
    static std::vector<quint64> SourceOf(const Work& work, const SingPattern* shown);
    void Read(const Work& work, const SingPattern* shown, int key_count);

    std::vector<quint64> source_;
    bool read_ = false;
    std::vector<Pattern> patterns_;
};

}  // namespace quorvel
