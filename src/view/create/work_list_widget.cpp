/*
 * Builds a dark panel with no border or margins, filled by one empty child widget, and pairs it
 * with a presenter that lives as long as the panel.
 */
#include "view/create/work_list_widget.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorvel {

WorkListWidget::WorkListWidget(QWidget* parent) : QWidget(parent), presenter_(new WorkListPresenter(this)) {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__WorkListWidget"));
    }
    resize(250, 2000);
    setMinimumSize(0, 0);
    setStyleSheet(QStringLiteral("background-color:#282C30;\nborder:none;\n"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    layout->addWidget(widget);
    setWindowTitle(QCoreApplication::translate("quorvel::WorkListWidget", "WorkListWidget"));
    presenter_->InitSn();
}

// The layout and the child widget belong to the panel and go with it; the presenter is given no
// owner.
WorkListWidget::~WorkListWidget() { delete presenter_; }

}  // namespace quorvel
