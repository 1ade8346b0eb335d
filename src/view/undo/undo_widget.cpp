#include "view/undo/undo_widget.h"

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

void UndoWidget::InitView() { ui_->undo_view->setStack(presenter_->stack()); }

void UndoWidget::InitData() {}

}  // namespace quorvel
