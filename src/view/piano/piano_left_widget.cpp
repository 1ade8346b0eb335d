#include "view/piano/piano_left_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "view/piano/piano_state.h"

namespace quorvel {

PianoLeftWidget::PianoLeftWidget(QWidget* parent, PianoState* controller) : QWidget(parent) {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__PianoLeftWidget"));
    }
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("quorvel::PianoLeftWidget", "PianoLeftWidget"));
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("background-color: #282C30;"));
    column->addWidget(widget);
    auto* row = new QHBoxLayout(widget);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 0, 0);
    quantize_btn_ = new QPushButton(widget);
    quantize_btn_->setObjectName(QStringLiteral("quantize_btn"));
    quantize_btn_->setMinimumSize(20, 20);
    quantize_btn_->setMaximumSize(20, 20);
    quantize_btn_->setStyleSheet(QStringLiteral(
        "#quantize_btn { border: none; image: url(:/img/piano/quantize_default); }\n"
        "#quantize_btn:hover { border: none; image: url(:/img/piano/quantize_hover); }\n"
        "#quantize_btn:pressed { border: none; image: url(:/img/piano/quantize_press); }"));
    row->addWidget(quantize_btn_);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QMetaObject::connectSlotsByName(this);
    connect(quantize_btn_, &QPushButton::clicked, controller, &PianoState::QuanTizeSelectedNotes);
}

}  // namespace quorvel
