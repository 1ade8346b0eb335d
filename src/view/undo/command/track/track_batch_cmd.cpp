/*
 * Keeps an AudioBridge::TrackBatch in scope while QUndoCommand runs the children, in reverse order
 * on undo.
 */
#include "view/undo/command/track/track_batch_cmd.h"

#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

void TrackBatchCmd::redo() {
    const AudioBridge::TrackBatch batch;
    QUndoCommand::redo();
}

void TrackBatchCmd::undo() {
    const AudioBridge::TrackBatch batch;
    QUndoCommand::undo();
}

}  // namespace quorvel
