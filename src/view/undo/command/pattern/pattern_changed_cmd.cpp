/*
 * Add and Remove are opposites: is_delete_ picks which one redo runs, and undo runs the other.
 * Both keep the track's list, the engine and the scene in step, and removed_index_ carries the
 * position from a removal to the next add. Call SetIsDelete before pushing the command, because
 * QUndoStack runs redo during the push.
 */
#include "view/undo/command/pattern/pattern_changed_cmd.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/undo/command/track_state_interface.h"
#include "works/bean/pattern_track.h"

namespace quorvel {

PatternChangedCmd::PatternChangedCmd(TrackStateInterface* controller, std::shared_ptr<Track> track,
                                     std::shared_ptr<Pattern> pattern, QUndoCommand* parent)
    : QvUndoCmd(parent, true, false), controller_(controller), track_(std::move(track)), pattern_(std::move(pattern)) {}

void PatternChangedCmd::redo() {
    QUndoCommand::redo();
    is_delete_ ? Remove() : Add();
}

void PatternChangedCmd::undo() {
    QUndoCommand::undo();
    is_delete_ ? Add() : Remove();
}

void PatternChangedCmd::Add() {
    // A track that is not a PatternTrack ends the step here, before the engine or scene is
    // touched.
    auto* track = dynamic_cast<PatternTrack*>(track_.get());
    if (track == nullptr || pattern_ == nullptr) {
        return;
    }
    // Back where a removal took it from, so the track's order survives undo.
    if (removed_index_ >= 0) {
        track->InsertPattern(removed_index_, pattern_);
    } else {
        track->AddPattern(pattern_);
    }
    Singleton<AudioBridge>::Instance()->AddPattern(pattern_);
    if (controller_ != nullptr) {
        controller_->SyncPatternToScene(track_, pattern_, false, true);
    }
}

void PatternChangedCmd::Remove() {
    auto* track = dynamic_cast<PatternTrack*>(track_.get());
    if (track == nullptr || pattern_ == nullptr) {
        return;
    }
    Singleton<AudioBridge>::Instance()->RemovePattern(pattern_);
    if (controller_ != nullptr) {
        controller_->RemovePatternItem(pattern_);
        controller_->RepaintScene();
    }
    // Read the index before RemovePattern, while the pattern can still be found in the list. A
    // pattern taken from index 2 goes back in at 2.
    removed_index_ = track->IndexOfPattern(pattern_);
    track->RemovePattern(pattern_);
}

}  // namespace quorvel
