/*
 * Turns the differences between notes and their edit copies into undo commands. An edit starts
 * from the values EditCopyOf reads; AddNoteEditCommands later reads the same getters again and
 * builds a command only for what differs, so values left alone produce none. CommitEditedNoteItems
 * gathers the commands of several items under one parent, which makes the whole gesture a single
 * undo step, and then pushes, deletes or hands back that parent.
 */
#include "view/piano/note_edit_commands.h"

#include <QUndoCommand>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/undo/command/note/note_batch.h"
#include "view/undo/command/note/note_consonant_cmd.h"
#include "view/undo/command/note/note_geometry_cmd.h"
#include "view/undo/command/note/note_lyric_cmd.h"
#include "view/undo/command/note/note_sp_cmd.h"
#include "view/undo/command/note/note_tone_cmd.h"
#include "works/bean/note.h"

namespace quorvel {
namespace {

// Each call with set_parent_text overwrites the parent's text, so after a move plus a lyric change
// the parent carries the lyric text, the later of the two.
void Name(QUndoCommand* command, QUndoCommand* parent, const QString& text, bool set_parent_text) {
    command->setText(text);
    if (set_parent_text) {
        parent->setText(text);
    }
}

}  // namespace

NoteEditCopy EditCopyOf(const Note& note) {
    NoteEditCopy copy;
    copy.start = note.start();
    copy.length = note.width();
    copy.key = note.key_index();
    copy.lyric = note.GetLyric();
    copy.pronunciation = note.pronouncing();
    // Must be the getter AddNoteEditCommands compares with. Filling this from user_consonant_len()
    // would make an untouched automatic length look like an edit.
    copy.consonant_len = note.ConsonantLen();
    copy.breath_len = note.SpLen();
    copy.tone = note.tone();
    return copy;
}

int AddNoteEditCommands(PianoStateInterface* controller, const std::shared_ptr<Note>& note,
                        const NoteEditCopy& copy, bool set_text, QUndoCommand* parent) {
    int added = 0;
    if (copy.start != note->start() || copy.length != note->width() || copy.key != note->key_index()) {
        auto* command = new NoteGeometryCmd(controller, note, parent);
        command->SetOldValues(note->start(), note->width(), note->key_index());
        command->SetNewValues(copy.start, copy.length, copy.key);
        Name(command, parent, QStringLiteral("音符位置、长度改变"), set_text);
        ++added;
    }
    if (copy.lyric != note->GetLyric() || copy.pronunciation != note->pronouncing()) {
        auto* command = new NoteLyricCmd(controller, note, parent);
        command->SetOldValues(note->GetLyric(), note->pronouncing());
        command->SetNewValues(copy.lyric, copy.pronunciation);
        Name(command, parent, QStringLiteral("音符歌词修改"), set_text);
        ++added;
    }
    if (copy.consonant_len != note->ConsonantLen()) {
        auto* command = new NoteConsonantCmd(controller, note, parent);
        // The user's own length, 0 while the automatic one holds: an undo gives
        // the note back to the automatic length, which follows later changes.
        command->SetOldValues(note->user_consonant_len());
        command->SetNewValues(copy.consonant_len);
        Name(command, parent, QStringLiteral("修改辅音长度"), set_text);
        ++added;
    }
    // The test reads SpLen(), which filled the copy, but undo gets user_sp_len(), the same split
    // as for the consonant above.
    if (copy.breath_len != note->SpLen()) {
        auto* command = new NoteSpCmd(controller, note, parent);
        command->SetOldValues(note->user_sp_len());
        command->SetNewValues(copy.breath_len);
        Name(command, parent, QStringLiteral("修改呼吸"), set_text);
        ++added;
    }
    if (set_text && copy.tone != note->tone()) {
        auto* command = new NoteToneCmd(controller, note, parent);
        command->SetOldValues(note->tone());
        command->SetNewValues(copy.tone);
        Name(command, parent, QStringLiteral("修改声调"), set_text);
        ++added;
    }
    return added;
}

QUndoCommand* CommitEditedNoteItems(const QList<NoteEditTarget*>& items, bool set_text, QUndoCommand* parent,
                                    bool push) {
    if (parent == nullptr) {
        parent = new NoteBatchCmd();
    }
    for (NoteEditTarget* item : items) {
        if (item->IsEditing()) {
            item->CommitEdit(set_text, parent);
        }
    }
    // The caller owns the returned parent, which may have no children.
    if (!push) {
        return parent;
    }
    // An empty parent would leave an undo step that does nothing. A parent passed in by the caller
    // is deleted here too, so the caller must not touch it after a call with push.
    if (parent->childCount() > 0) {
        emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    } else {
        delete parent;
    }
    return nullptr;
}

}  // namespace quorvel
