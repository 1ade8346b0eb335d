#pragma once

#include "view/undo/undo_contract.h"

class QUndoCommand;
class QUndoStack;

namespace quorvel {

// Runs every pushed edit on the one undo stack, relays the stack's state to the
// hub and, after each change of position, interrupts rendering and pauses
// playback as the steps the position crossed ask; after an undo or redo it also
// renders again.
class UndoPresenter : public UndoContract::PresenterInterface {
    Q_OBJECT
public:
    explicit UndoPresenter(UndoContract::ViewInterface* view, QObject* parent = nullptr);

    void InitSn() override;
    QUndoStack* stack() const override { return stack_; }
    UndoContract::ViewInterface* view() const { return view_; }

    // Undo and redo are refused while the audio facade blocks editing and while
    // a mouse button is held.
    void Push(QUndoCommand* command);
    void GuardedUndo();
    void GuardedRedo();
    void OnStackIndexChanged(int index);

private:
    struct StaleFlags {
        bool ai = false;
        bool play = false;
    };
    static StaleFlags FlagsOf(const QUndoCommand& step);

    UndoContract::ViewInterface* view_;
    QUndoStack* stack_;
    bool pushing_ = false;
    int last_index_ = 0;
};

}  // namespace quorvel
