#pragma once

#include <memory>

namespace quorvel {

class Note;
class SingPattern;
class SingTrack;

// What the note, curve and rap commands need of the piano-roll controller: the
// pattern it shows, bringing a pattern back into view, the note items and the
// repaints. The controller outlives every command that holds it.
class PianoStateInterface {
public:
    virtual ~PianoStateInterface() = default;

    virtual std::shared_ptr<SingTrack> CurrentTrack() const = 0;
    virtual std::shared_ptr<SingPattern> CurrentPattern() const = 0;
    // Shows the pattern; items are rebuilt only when track or pattern differ.
    virtual void SwitchPattern(const std::shared_ptr<SingTrack>& track,
                               const std::shared_ptr<SingPattern>& pattern) = 0;
    // Creates, places and (when asked) selects the note's item unless it has one.
    virtual void AddNoteItem(const std::shared_ptr<Note>& note, bool select) = 0;
    virtual void RemoveNoteItem(const std::shared_ptr<Note>& note) = 0;
    // Places the note's item again and refreshes its labels; no item, no change.
    virtual void UpdateNoteItem(const std::shared_ptr<Note>& note) = 0;
    virtual void RepaintScene() = 0;
    virtual void RepaintViewport() = 0;
};

}  // namespace quorvel
