#include "view/create/dock_tool_bar.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace quorvel {

void Ui_DockToolBar::setupUi(QWidget* bar) {
    if (bar->objectName().isEmpty()) {
        bar->setObjectName(QStringLiteral("quorvel__DockToolBar"));
    }
    bar->resize(248, 30);
    bar->setFixedHeight(30);
    horizontalLayout = new QHBoxLayout(bar);
    horizontalLayout->setSpacing(10);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(bar);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("background-color:#282C30;\nborder-bottom:1px solid #101216;"));
    horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setSpacing(10);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(15, 0, 8, 0);
    title = new QLabel(widget);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("color:white;\nborder:none;\n"));
    title->setAlignment(Qt::AlignCenter);
    horizontalLayout_2->addWidget(title, 0, Qt::AlignVCenter);
    horizontalSpacer = new QSpacerItem(94, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);
    dock_btn = new QPushButton(widget);
    dock_btn->setObjectName(QStringLiteral("dock_btn"));
    dock_btn->setStyleSheet(QStringLiteral("QPushButton{border-image:url(:/img/tool_bar/dock_left);border:none;}"));
    horizontalLayout_2->addWidget(dock_btn);
    close_btn = new QPushButton(widget);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->setFixedSize(20, 20);
    close_btn->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/img/params/close_params_default);border:none;}"
                       "QPushButton:hover{border-image:url(:/img/params/close_params_hover);}"));
    horizontalLayout_2->addWidget(close_btn);
    horizontalLayout->addWidget(widget);
    retranslateUi(bar);
    QMetaObject::connectSlotsByName(bar);
}

void Ui_DockToolBar::retranslateUi(QWidget* bar) {
    bar->setWindowTitle(QCoreApplication::translate("quorvel::DockToolBar", "DockToolBar"));
    title->setText(QCoreApplication::translate("quorvel::DockToolBar", "title"));
    dock_btn->setText(QString());
    close_btn->setText(QString());
}

DockToolBar::DockToolBar() : ui_(new Ui_DockToolBar) {
    ui_->setupUi(this);
    ui_->dock_btn->hide();
}

DockToolBar::~DockToolBar() { delete ui_; }

void DockToolBar::BindDock(QDockWidget* dock) {
    ui_->title->setText(dock->windowTitle());
    connect(ui_->close_btn, &QPushButton::clicked, dock, &QWidget::hide);
    connect(ui_->dock_btn, &QPushButton::clicked, dock, [dock] { dock->setFloating(!dock->isFloating()); });
}

}  // namespace quorvel
