#include "view/create/dock_tool_bar.h"

#include <QDockWidget>

#include "ui_dock_tool_bar.h"

namespace quorvel {

DockToolBar::DockToolBar() : ui_(new Ui_DockToolBar) {
    ui_->setupUi(this);
    // A plain QWidget paints its style sheet's background only when asked to.
    ui_->widget->setAttribute(Qt::WA_StyledBackground);
    ui_->dock_btn->hide();
}

DockToolBar::~DockToolBar() { delete ui_; }

void DockToolBar::BindDock(QDockWidget* dock) {
    ui_->title->setText(dock->windowTitle());
    connect(ui_->close_btn, &QPushButton::clicked, dock, &QWidget::hide);
    connect(ui_->dock_btn, &QPushButton::clicked, dock, [dock] { dock->setFloating(!dock->isFloating()); });
}

}  // namespace quorvel
