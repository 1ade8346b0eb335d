#include "view/piano/piano_left_widget.h"

#include <QPushButton>

#include "view/common/qv_tool_tiper.h"
#include "view/piano/piano_state.h"

namespace quorvel {

PianoLeftWidget::PianoLeftWidget(QWidget* parent, PianoState* controller) : QWidget(parent) {
    setObjectName(QStringLiteral("piano_left_widget"));
    quantize_btn_ = new QPushButton(this);
    quantize_btn_->setObjectName(QStringLiteral("quantize_btn"));
    connect(quantize_btn_, &QPushButton::clicked, controller, &PianoState::QuanTizeSelectedNotes);
}

}  // namespace quorvel
