#pragma once

#include <QLineEdit>
#include <QString>

namespace quorvel {

// The small blue inline editor of the mixer controls and track names. Leaving it
// always commits: Enter, a press anywhere else in the program or a window switch
// take its focus, and losing the focus emits CommitValue. There is no cancel.
class FocusClearLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FocusClearLineEdit(QWidget* parent = nullptr);

    // Application-wide while focused: a press elsewhere ends the edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void CommitValue(QString value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace quorvel
