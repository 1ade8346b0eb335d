#include "view/undo/undo_presenter.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QUndoStack>

#include <algorithm>
#include <utility>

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

// A plain parent or child may hold anything, so it interrupts rendering to be safe.
UndoPresenter::StaleFlags UndoPresenter::FlagsOf(const QUndoCommand& step) {
    const QUndoCommand* decisive = step.childCount() > 0 ? step.child(0) : &step;
    if (const auto* command = dynamic_cast<const QvUndoCmd*>(decisive)) {
        return {command->need_reset_ai(), command->need_reset_play()};
    }
    return {true, false};
}

void UndoPresenter::OnStackIndexChanged(int index) {
    const int before = std::exchange(last_index_, index);
    if (index < 0 || stack_->count() == 0) {
        return;
    }
    // The steps the position crossed went stale: an undo takes back those from
    // the new position up to the old one, whatever lies below them; a push or a
    // redo does those from the old position up to the new one. A push merged
    // into the step below leaves the position where it was.
    int first = std::min(index, before);
    int last = std::max(index, before) - 1;
    if (index == before) {
        first = last = index - 1;
    }
    first = std::max(first, 0);
    last = std::min(last, stack_->count() - 1);
    const QUndoCommand* nearest = stack_->command(index < before ? index : index - 1);
    if (first > last || nearest == nullptr) {
        return;
    }
    StaleFlags stale;
    for (int i = first; i <= last; ++i) {
        const StaleFlags flags = FlagsOf(*stack_->command(i));
        stale.ai = stale.ai || flags.ai;
        stale.play = stale.play || flags.play;
    }
    QV_DEBUG(LOG_CAT_CREATE).noquote() << "undo stack need reset ai: " << stale.ai
                                       << " need reset play: " << stale.play << " text: " << nearest->text();
    AudioControl* control = Singleton<AudioControl>::Instance();
    if (stale.play) {
        emit control->ForcePause();
    }
    if (stale.ai) {
        control->RequestRenderingShutdown();
        // An undo or redo has nobody else to refit the predictions to the notes
        // it brought back or took. A pushed edit's builder asks for the
        // predictions it needs, but while the song plays the engine would go on
        // singing what was rendered before the edit, so it is sung again; an edit
        // that pauses playback leaves that to the next play.
        if (!pushing_) {
            control->RenderAfterEdit();
        } else if (control->IsPlaying() && !stale.play) {
            control->Play();
        }
    }
}

}  // namespace quorvel
