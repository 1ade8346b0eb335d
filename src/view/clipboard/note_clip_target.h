#pragma once

#include <QList>

#include <memory>

class QUndoCommand;

namespace quorvel {

class Note;
class PianoStateInterface;

// A note item as the clipboard's note split sees it: its note and its edit copy.
class NoteEditInterface {
public:
    virtual ~NoteEditInterface() = default;

    virtual const std::shared_ptr<Note>& note() const = 0;
    // Opens the edit copy from the note once per edit.
    virtual void BeginEdit() = 0;
    virtual void set_edit_length(int length) = 0;
};

// What the clipboard needs of the piano roll to paste and split notes: the shown
// track and pattern (through the commands' controller), its selection and the
// commit of its items' edit copies.
class NoteClipTarget {
public:
    virtual ~NoteClipTarget() = default;

    // The controller the note commands call back; it gives the shown pattern.
    virtual PianoStateInterface* piano_state() const = 0;
    // Selected note items, in selection order.
    virtual QList<NoteEditInterface*> SelectedNoteEdits() const = 0;
    virtual void ClearNoteSelection() = 0;
    // Every note item adds its pending edit under parent, texts left alone.
    virtual void CommitNoteEdits(QUndoCommand* parent) = 0;
};

}  // namespace quorvel
