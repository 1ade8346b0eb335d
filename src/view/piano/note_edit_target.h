#pragma once

#include <QString>
#include <memory>

class QGraphicsItem;
class QUndoCommand;

namespace quorvel {

class Note;
class NoteEditHost;
class TextEditItem;
class ToneEditItem;

// What a note item edits before anything reaches the model: drags and typing
// change only this copy, and one commit turns the differences into commands.
struct NoteEditCopy {
    int start = 0;
    int length = 0;
    int key = 0;
    QString lyric;
    QString pronunciation;
    int consonant_len = 0;
    int breath_len = 0;
    int tone = 1;
};

// A note item as the lyric entry and the note operations see it. Its labels and
// tone picker are its child items and find it as their parent item.
class NoteEditTarget {
public:
    virtual ~NoteEditTarget() = default;

    virtual const std::shared_ptr<Note>& note() const = 0;
    // The controller that owns the item.
    virtual NoteEditHost* host() const = 0;
    virtual QGraphicsItem* graphics_item() = 0;

    // Copies the note into the edit copy unless an edit is already under way.
    virtual void BeginEdit() = 0;
    virtual bool IsEditing() const = 0;
    virtual NoteEditCopy& edit_copy() = 0;
    // Adds the commands for what the edit copy changed under `parent` and ends
    // the edit; with set_text each kind also names the parent.
    virtual void CommitEdit(bool set_text, QUndoCommand* parent) = 0;

    virtual void UpdatePosition() = 0;
    virtual void UpdateTexts() = 0;

    virtual TextEditItem* lyric_label() const = 0;
    virtual TextEditItem* pinyin_label() const = 0;
    // Null on notes of patterns that are not rap.
    virtual ToneEditItem* tone_picker() const = 0;

    // The start, length, consonant and breath the user currently sees: the edit
    // copy's while editing, else the note's.
    int CurrentStart();
    int CurrentLength();

    // The note item that owns a label or picker, or null.
    static NoteEditTarget* OwnerOf(const QGraphicsItem* child);
};

}  // namespace quorvel
