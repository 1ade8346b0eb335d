#include "view/track/mark_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& style) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(86);
    button->setMaximumHeight(25);
    button->setStyleSheet(style);
    return button;
}

}  // namespace

MarkWidget::MarkWidget(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(334, 94);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("widget_2"));
    frame->setFixedSize(330, 90);
    frame->setStyleSheet(QStringLiteral("background-color:#24282C;\nborder: 1px solid white;\nborder-radius: 6px;"));
    outer->addWidget(frame);

    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(15, 5, 15, 0);
    mark_text_ = new QLineEdit(frame);
    mark_text_->setObjectName(QStringLiteral("mark_text"));
    mark_text_->setMaximumSize(290, 20);
    mark_text_->setStyleSheet(QStringLiteral("background-color:white; border:none; border-radius: 2px;"));
    mark_text_->setText(tr("前奏部分"));
    mark_text_->setMaxLength(4);
    column->addWidget(mark_text_);

    auto* buttons = new QWidget(frame);
    buttons->setObjectName(QStringLiteral("widget"));
    buttons->setFixedHeight(30);
    buttons->setStyleSheet(QStringLiteral("border:none;"));
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(20);
    row->setContentsMargins(0, 0, 10, 0);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancel_button_ = MakeButton(buttons, "cancel_button", tr("取消标记"),
                                QStringLiteral("color:gray;\nfont-size:14px;\nborder-radius:4px;\nbackground-color:#35383D;"));
    confirm_button_ = MakeButton(buttons, "confirm_button", tr("完成"),
                                 QStringLiteral("color:white;\nfont-size:14px;\nborder-radius:4px;\nbackground-color:#FF3A3A"));
    row->addWidget(cancel_button_);
    row->addWidget(confirm_button_);
    column->addWidget(buttons);

    connect(cancel_button_, &QPushButton::clicked, this, &MarkWidget::CancelMark);
    connect(confirm_button_, &QPushButton::clicked, this, [this] { emit ConfirmMark(mark_text_->text()); });
}

void MarkWidget::SetMarkText(const QString& text) {
    mark_text_->setText(text);
    mark_text_->selectAll();
    mark_text_->setFocus();
}

}  // namespace quorvel
