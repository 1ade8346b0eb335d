#pragma once

#include <QObject>

#include <memory>

#include "models/service/model_types.h"
#include "util/singleton.h"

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

// Hands an edit to the undo stack, which runs it and owns it from then on.
inline void PushUndoCommand(QUndoCommand* command) {
    emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
}

}  // namespace quorvel
