/*
 * Holds the old and new text pairs of one lyric edit for the base command, whose redo and undo
 * call Write to put one pair into the note.
 */
#pragma once

#include <QString>

#include "view/undo/command/note/note_property_cmd.h"

namespace quorvel {

// Changes a note's lyric together with its pronunciation.
class NoteLyricCmd : public NotePropertyCmd {
public:
    NoteLyricCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr)
        : NotePropertyCmd(controller, std::move(note), parent) {}

    // Needed before the first redo, as the old pair is before the first undo: a pair never set is
    // still written, as empty text.
    void SetNewValues(const QString& lyric, const QString& pronouncing) {
        new_lyric_ = lyric;
        new_pronouncing_ = pronouncing;
    }
    void SetOldValues(const QString& lyric, const QString& pronouncing) {
        old_lyric_ = lyric;
        old_pronouncing_ = pronouncing;
    }

protected:
    void Write(Note& note, bool new_value) override;

private:
    QString old_lyric_;
    QString old_pronouncing_;
    QString new_lyric_;
    QString new_pronouncing_;
};

}  // namespace quorvel
