#pragma once

#include <QList>
#include <memory>

#include "view/piano/note_edit_target.h"

class QUndoCommand;

namespace quorvel {

class Note;
class PianoStateInterface;

// The edit copy a note item starts from.
NoteEditCopy EditCopyOf(const Note& note);

// Adds under `parent` one command per kind of change between the note and the
// copy: geometry, lyric with pronunciation, consonant, breath and, only with
// set_text, the tone. With set_text each kind also names the parent. Returns
// how many commands were added.
int AddNoteEditCommands(PianoStateInterface* controller, const std::shared_ptr<Note>& note,
                        const NoteEditCopy& copy, bool set_text, QUndoCommand* parent);

// Commits the edit copies of the items that have one into `parent` (a new
// parent when null). With push the parent goes onto the undo stack when it has
// children and is deleted otherwise; the parent is returned when it was
// neither pushed nor deleted.
QUndoCommand* CommitEditedNoteItems(const QList<NoteEditTarget*>& items, bool set_text, QUndoCommand* parent,
                                    bool push);

}  // namespace quorvel
