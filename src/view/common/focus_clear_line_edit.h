#pragma once

#include <QLineEdit>
#include <QString>

namespace quorvel {

// The small blue inline editor of the mixer controls and track names. Leaving it
// commits: Enter, a press anywhere else in the program or a window switch take
// its focus, and losing the focus emits CommitValue. Escape cancels instead: the
// focus goes and CancelValue is emitted, so the owner shows its old value again.
class FocusClearLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FocusClearLineEdit(QWidget* parent = nullptr);

    // Ends the edit without its text, as Escape does.
    void Cancel();

    // Application-wide while focused: a press elsewhere ends the edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void CommitValue(QString value);
    void CancelValue();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool cancelling_ = false;
};

}  // namespace quorvel
