/*
 * Snapshots and restores the work's key list for undo, cloning each tone on capture and rebuilding
 * the list from position and text.
 */
#include "view/undo/command/song/song_tone_edit_command.h"

#include "works/bean/model_clone.h"

namespace quorvel {

SongToneEditCommand::SongToneEditCommand() : SongListEditCommand(nullptr, false, false, QStringLiteral("编辑调号")) {
    setText(QStringLiteral("编辑调号"));
}

SongToneEditCommand::Entries SongToneEditCommand::CopyList(const Work& work) const {
    return CopyEach(work.tone_count(), [&work](int i) { return CloneTone(work.GetTone(i)); });
}

void SongToneEditCommand::Restore(Work& work, const Entries& entries) const {
    work.ClearTones();
    for (const std::shared_ptr<Tone>& tone : entries) {
        work.AddTone(tone->pos(), tone->text());
    }
}

// Pitches come first, so the rap patterns are marked only once their pitches follow the restored
// keys.
void SongToneEditCommand::FollowUp(Work& work) const {
    work.UpdateAllRapPitches();
    work.MarkRapPatternsChanged();
}

}  // namespace quorvel
