#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace quorvel {

// A click that opens a dialog under the pointer (a template row, the account
// button) is often the first half of a double click, and its second half would
// land on whatever the dialog has there: the agreement's consent box ticked, a
// button pressed, unseen. The second press of a double click begun in another
// window is held back from a dialog shown since its first press; a deliberate
// click (after the double-click interval, or elsewhere) reaches it as ever.
// Installed once on the application.
class StrayClickGuard : public QObject {
    Q_OBJECT
public:
    explicit StrayClickGuard(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FinishesAClickElsewhere(const QWidget* window, const QPoint& global) const;

    QPointer<QWidget> press_window_;
    QPoint press_at_;
    QElapsedTimer since_press_;
    // The dialog shown since the last press, the only one a stray half can reach.
    QPointer<QWidget> shown_since_press_;
    Qt::MouseButtons held_back_;
};

}  // namespace quorvel
