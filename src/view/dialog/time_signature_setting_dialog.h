#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class QLineEdit;

namespace quorvel {

class Ui_TimeSignatureSettingDialog;

// A custom time signature for the time-signature lane, starting at the default of
// the preferences. The numerator may be any count of 1..16; the denominator is one
// of 1, 2, 4, 8, 16. Frameless, deleted when closed; the caller opens it
// window-modally and reads Numerator, then Denominator, on `accepted`.
class TimeSignatureSettingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimeSignatureSettingDialog(QWidget* parent = nullptr);
    ~TimeSignatureSettingDialog() override;

    // Each puts its field's value in range first.
    int Numerator();
    int Denominator();

    // The numerator held to 1..16 (empty or 0 gives 1).
    void ClampNumerator();
    // The denominator's nearest allowed value; a tie keeps the smaller one.
    void SnapToAllowedValue();

    QLineEdit* numerator_edit() const;
    QLineEdit* denominator_edit() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDenominatorMenu();

    std::unique_ptr<Ui_TimeSignatureSettingDialog> ui_;
    QList<int> allowed_values_;
};

}  // namespace quorvel
