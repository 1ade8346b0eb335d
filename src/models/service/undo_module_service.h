#pragma once

#include <QObject>

#include <memory>

#include "models/service/model_types.h"

class QUndoCommand;

namespace quorvel {

// The undo stack's hub: every edit is pushed through PushCommand.
class UndoModuleService : public QObject {
    Q_OBJECT
signals:
    void PushCommand(QUndoCommand* command);
    void Undo();
    void CanUndoChanged(bool can_undo);
    void Redo();
    void CanRedoChanged(bool can_redo);
    void OccursChanged(int index);
    void ClearUndoStack();
    void TrackSingerChanged(std::shared_ptr<quorvel::Track> track);
};

}  // namespace quorvel
