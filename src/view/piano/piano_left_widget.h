#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
namespace quorvel {

class Ui_PianoLeftWidget;

class PianoState;

// The corner above the key strip, beside the ruler, holding the quantize button.
class PianoLeftWidget : public QWidget {
    Q_OBJECT
public:
    PianoLeftWidget(QWidget* parent, PianoState* controller);
    ~PianoLeftWidget() override;

    QPushButton* quantize_btn() const;

private:
    std::unique_ptr<Ui_PianoLeftWidget> ui_;
};

}  // namespace quorvel
