/*
 * Builds the corner from its form and sends clicks on the quantize button straight to the
 * controller.
 */
#include "view/piano/piano_left_widget.h"

#include "ui_piano_left_widget.h"
#include "view/piano/piano_state.h"

namespace quorvel {

PianoLeftWidget::PianoLeftWidget(QWidget* parent, PianoState* controller)
    : QWidget(parent), ui_(std::make_unique<Ui_PianoLeftWidget>()) {
    ui_->setupUi(this);
    connect(ui_->quantize_btn, &QPushButton::clicked, controller, &PianoState::QuanTizeSelectedNotes);
}

// Defaulted here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
PianoLeftWidget::~PianoLeftWidget() = default;

QPushButton* PianoLeftWidget::quantize_btn() const { return ui_->quantize_btn; }

}  // namespace quorvel
