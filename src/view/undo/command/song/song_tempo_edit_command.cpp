/*
 * Supplies the tempo side of a song list edit: snapshots clone each tempo, and restoring one
 * rewrites the work's list from it. The engine's patterns, the notes and the audio control's
 * tempos then follow, in that order.
 */
#include "view/undo/command/song/song_tempo_edit_command.h"

#include "view/edit/audio/audio_bridge.h"
#include "works/bean/model_clone.h"

namespace quorvel {

SongTempoEditCommand::SongTempoEditCommand(QUndoCommand* parent)
    : SongListEditCommand(parent, true, true, QStringLiteral("编辑速度")) {
    setText(QStringLiteral("编辑速度"));
}

SongTempoEditCommand::Entries SongTempoEditCommand::CopyList(const Work& work) const {
    return CopyEach(work.tempo_count(), [&work](int i) { return CloneTempo(work.GetTempo(i)); });
}

// Six significant digits are for display only: 120.0001 and 120 both read "120", so equality is
// left to SameEntry.
QString SongTempoEditCommand::ItemText(const Tempo& entry) const {
    return QString::number(static_cast<double>(entry.bpm()), 'g', 6);
}

// The list is replaced whole, so tempos added since the snapshot disappear as well.
void SongTempoEditCommand::Restore(Work& work, const Entries& entries) const {
    work.ClearTempos();
    for (const std::shared_ptr<Tempo>& tempo : entries) {
        work.AddTempo(tempo->pos(), tempo->bpm());
    }
}

void SongTempoEditCommand::FollowUp(Work& work) const {
    Singleton<AudioBridge>::Instance()->RefreshAllPatterns();
    work.ValidateAllNotes();
    Singleton<AudioControl>::Instance()->SyncSongTempos();
}

}  // namespace quorvel
