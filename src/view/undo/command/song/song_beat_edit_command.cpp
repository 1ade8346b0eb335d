/*
 * Supplies the time-signature steps for the snapshot base: cloning the beats, naming them,
 * rebuilding the list and syncing the engine afterwards.
 */
#include "view/undo/command/song/song_beat_edit_command.h"

#include "works/bean/model_clone.h"

namespace quorvel {

SongBeatEditCommand::SongBeatEditCommand() : SongListEditCommand(nullptr, false, false, QStringLiteral("编辑拍号")) {
    // This text lasts until the first Capture, which replaces it with the prefix and the entries,
    // such as 编辑拍号(4/4,3/4).
    setText(QStringLiteral("编辑节拍"));
}

SongBeatEditCommand::Entries SongBeatEditCommand::CopyList(const Work& work) const {
    return CopyEach(work.beat_count(), [&work](int i) { return CloneBeat(work.GetBeat(i)); });
}

QString SongBeatEditCommand::ItemText(const Beat& entry) const {
    return QString::number(entry.numerator()) + QLatin1Char('/') + QString::number(entry.denominator());
}

void SongBeatEditCommand::Restore(Work& work, const Entries& entries) const {
    // Clear first: an add skips a taken position, so an old beat would win over the snapshot's.
    work.ClearBeats();
    for (const std::shared_ptr<Beat>& beat : entries) {
        work.AddBeat(beat->pos(), beat->numerator(), beat->denominator());
    }
}

void SongBeatEditCommand::FollowUp(Work&) const { Singleton<AudioControl>::Instance()->SyncSongTempos(); }

}  // namespace quorvel
