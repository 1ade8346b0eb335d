#include "view/undo/undo_widget.h"

#include <QEvent>

#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/undo/undo_presenter.h"
#include "ui_undo_widget.h"

namespace quorvel {

UndoWidget::UndoWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_UndoWidget>()), presenter_(nullptr) {
    ui_->setupUi(this);
    presenter_ = new UndoPresenter(this, this);
    presenter_->InitSn();
}

UndoWidget::~UndoWidget() = default;

void UndoWidget::InitView() {
    ui_->undo_view->setStack(presenter_->stack());
    ui_->undo_view->installEventFilter(this);
    ui_->undo_view->viewport()->installEventFilter(this);
}

// A click or a key on the list moves the stack at once, past the wait the undo
// keys keep: during a MIDI take it would undo steps beneath the recording.
bool UndoWidget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
            if (Singleton<AudioControl>::Instance()->IsEditingBlocked()) {
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void UndoWidget::InitData() {}

}  // namespace quorvel
