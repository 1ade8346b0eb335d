/*
 * Moves a track between rows by taking it out and inserting it again; undo swaps the two indexes.
 */
#include "view/undo/command/track/track_index_cmd.h"

#include "models/works/current_work.h"
#include "view/undo/command/track_state_interface.h"

namespace quorvel {

TrackIndexCmd::TrackIndexCmd(TrackStateInterface* controller) : QvUndoCmd(nullptr, true, true), controller_(controller) {
    setText(QStringLiteral("修改歌手轨道位置"));
}

void TrackIndexCmd::redo() {
    QUndoCommand::redo();
    Move(from_, to_);
}

void TrackIndexCmd::undo() {
    QUndoCommand::undo();
    Move(to_, from_);
}

// The target index counts rows after the removal: moving 1 to 3 in A B C D gives A C D B, and undo
// takes row 3 back to 1.
void TrackIndexCmd::Move(int from, int to) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    const std::shared_ptr<Track> track = work->TakeTrack(from);
    if (track == nullptr) {
        return;
    }
    work->InsertTrack(to, track);
    if (controller_ != nullptr) {
        emit controller_->SnChangeTrackSingerIndex(from, to);
    }
}

}  // namespace quorvel
