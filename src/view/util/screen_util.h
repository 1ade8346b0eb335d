#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace quorvel {

// Places pop-ups over the current top-level window (the start page or the editor).
class ScreenUtil : public QObject {
    Q_OBJECT
public:
    void SetReferenceWindow(QWidget* window) { reference_ = window; }
    QWidget* ReferenceWindow() const { return reference_; }

    // Centred over the window; (0, 0) without one.
    QPoint CenterPos(int width, int height) const;
    // Centred at three quarters of the window's height; (0, 0) without one.
    QPoint LowerCenterPos(int width, int height) const;

private:
    // Guarded: a window that closes must not leave a dangling reference.
    QPointer<QWidget> reference_;
};

}  // namespace quorvel
