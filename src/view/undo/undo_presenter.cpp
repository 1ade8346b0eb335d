#include "view/undo/undo_presenter.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QUndoStack>

#include "models/log/log_line.h"
#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

UndoPresenter::UndoPresenter(UndoContract::ViewInterface* view, QObject* parent)
    : UndoContract::PresenterInterface(parent), view_(view), stack_(new QUndoStack(this)) {}

void UndoPresenter::InitSn() {
    UndoModuleService* hub = Singleton<UndoModuleService>::Instance();
    connect(hub, &UndoModuleService::PushCommand, this, &UndoPresenter::Push);
    connect(hub, &UndoModuleService::Undo, this, &UndoPresenter::GuardedUndo);
    connect(stack_, &QUndoStack::canUndoChanged, hub, &UndoModuleService::CanUndoChanged);
    connect(hub, &UndoModuleService::Redo, this, &UndoPresenter::GuardedRedo);
    connect(stack_, &QUndoStack::canRedoChanged, hub, &UndoModuleService::CanRedoChanged);
    connect(stack_, &QUndoStack::indexChanged, hub, &UndoModuleService::OccursChanged);
    connect(hub, &UndoModuleService::ClearUndoStack, stack_, &QUndoStack::clear);
    connect(stack_, &QUndoStack::indexChanged, this, &UndoPresenter::OnStackIndexChanged);
}

void UndoPresenter::Push(QUndoCommand* command) {
    const QScopedValueRollback<bool> pushing(pushing_, true);
    stack_->push(command);
}

namespace {

// A held button is a gesture under way: a note drag keeps edit copies taken at
// its press and commits them at its release, so a step undone beneath it would
// come back, partly, as a new step that also throws the redo away.
bool StepsMayMove() {
    return !Singleton<AudioControl>::Instance()->IsEditingBlocked() &&
           QGuiApplication::mouseButtons() == Qt::NoButton;
}

}  // namespace

void UndoPresenter::GuardedUndo() {
    if (StepsMayMove()) {
        stack_->undo();
    }
}

void UndoPresenter::GuardedRedo() {
    if (StepsMayMove()) {
        stack_->redo();
    }
}

void UndoPresenter::OnStackIndexChanged(int index) {
    if (index < 0 || stack_->count() == 0) {
        return;
    }
    // With every step undone nothing lies below; the step just undone then says
    // what went stale.
    const QUndoCommand* below = stack_->command(index > 0 ? index - 1 : 0);
    if (below == nullptr) {
        return;
    }
    const QUndoCommand* decisive = below->childCount() > 0 ? below->child(0) : below;
    // A plain parent or child may hold anything, so it interrupts rendering to be safe.
    bool need_reset_ai = true;
    bool need_reset_play = false;
    if (const auto* command = dynamic_cast<const QvUndoCmd*>(decisive)) {
        need_reset_ai = command->need_reset_ai();
        need_reset_play = command->need_reset_play();
    }
    QV_DEBUG(LOG_CAT_CREATE).noquote() << "undo stack need reset ai: " << need_reset_ai
                                       << " need reset play: " << need_reset_play << " text: " << below->text();
    AudioControl* control = Singleton<AudioControl>::Instance();
    if (need_reset_play) {
        emit control->ForcePause();
    }
    if (need_reset_ai) {
        control->RequestRenderingShutdown();
        // A pushed edit's builder asks for what it needs; an undo or redo has
        // nobody else to refit the predictions to the notes it brought back or took.
        if (!pushing_) {
            control->RenderAfterEdit();
        }
    }
}

}  // namespace quorvel
