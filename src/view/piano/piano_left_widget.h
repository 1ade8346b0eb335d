#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel {

class PianoState;

// The corner above the key strip, beside the ruler, holding the quantize button.
class PianoLeftWidget : public QWidget {
    Q_OBJECT
public:
    PianoLeftWidget(QWidget* parent, PianoState* controller);

    QPushButton* quantize_btn() const { return quantize_btn_; }

private:
    QPushButton* quantize_btn_;
};

}  // namespace quorvel
