/*
 * Reads a note's place from the edit copy during an edit and from the stored note otherwise, and
 * leads from a child item back to its note item.
 */
#include "view/piano/note_edit_target.h"

#include <QGraphicsItem>

#include "works/bean/note.h"

namespace quorvel {

int NoteEditTarget::CurrentStart() {
    return IsEditing() ? edit_copy().start : note()->start();
}

int NoteEditTarget::CurrentLength() {
    return IsEditing() ? edit_copy().length : note()->width();
}

NoteEditTarget* NoteEditTarget::OwnerOf(const QGraphicsItem* child) {
    if (child == nullptr) {
        return nullptr;
    }
    // Succeeds only when the parent object is also a NoteEditTarget; no parent or another kind of
    // parent gives null.
    return dynamic_cast<NoteEditTarget*>(child->parentItem());
}

}  // namespace quorvel
