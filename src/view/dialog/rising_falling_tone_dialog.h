#pragma once

#include <QDialog>

#include <memory>

class QAction;

namespace quorvel {

class Ui_RisingFallingToneDialog;

// Asks for an audio pattern's pitch shift in whole semitones, -6 to 6, typed or
// picked from a list. "确认" reports the shift through notifyToneChange only when
// it differs from the one the dialog opened with; the dialog changes no model.
class RisingFallingToneDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinTone = -6;
    static constexpr int kMaxTone = 6;

    RisingFallingToneDialog(int tone, QWidget* parent);
    ~RisingFallingToneDialog() override;

signals:
    void notifyToneChange(int tone);

public slots:
    void toneSelClick();
    void onPost();

private:
    // The field as a number; text that does not read gives 0.
    int ShownTone() const;

    std::unique_ptr<Ui_RisingFallingToneDialog> ui_;
    int initial_tone_;
};

}  // namespace quorvel
