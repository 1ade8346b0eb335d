#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>

#include <array>

#include "view/common/app_exit_release.h"

class QTimer;

namespace quorvel {

// The program's busy dialog (Singleton<QvLoading>): a modal 150 x 150 ring of
// eight dots whose largest dot runs clockwise, centred on the main window. It
// closes itself after 15 s so a view that never hides it cannot lock the editor.
// Escape closes it as well: the person gives up the wait, which SnCancelled tells
// the view that waits, so nothing it waited for opens or complains afterwards.
class QvLoading : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDotCount = 8;
    static constexpr int kStepMs = 100;
    static constexpr int kTimeoutMs = 15000;

    QvLoading();

    // Shown and animating; a second call while shown changes nothing.
    void Start();
    // The close's result when it was shown, else false; both timers stop.
    bool Finish();

    void reject() override;

    QPoint DotCenter(int index) const { return dot_centers_[index]; }
    int DotRadius(int index) const { return dot_radii_[index]; }

signals:
    // The person closed the ring; a Finish() or the time-out is no cancel.
    void SnCancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Rotate();

    std::array<QColor, kDotCount> dot_colors_;
    std::array<QPoint, kDotCount> dot_centers_;
    int ring_radius_ = 30;
    int dot_offset_ = 5;
    std::array<int, kDotCount> dot_radii_{{1, 2, 3, 4, 5, 6, 7, 8}};
    QTimer* animation_timer_ = nullptr;
    QTimer* timeout_timer_ = nullptr;
    bool finishing_ = false;
    AppExitRelease exit_release_{[this] { Finish(); }};
};

}  // namespace quorvel
