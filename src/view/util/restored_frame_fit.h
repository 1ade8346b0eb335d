#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace quorvel {

// A window restored from maximised gets back the client rectangle it had before.
// When that rectangle filled the screen (the editor's first run gives it the
// screen's whole area, for window managers that ignore maximising), the frame,
// title bar included, hangs over the screen's edges and the window cannot be
// dragged back. Once the window manager has placed a window it restored, its
// frame is fitted into the available area of its screen.
class RestoredFrameFit : public QObject {
    Q_OBJECT
public:
    // Watches `window`; owned by it.
    explicit RestoredFrameFit(QWidget* window);

    // The client rectangle nearest to `client` whose frame lies inside `available`:
    // shrunk where it cannot fit, then moved in.
    static QRect FittedClient(const QRect& client, const QMargins& frame, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QueueFit();
    void Fit();

    QWidget* window_;
    // The window manager configures a restored window after it reported the new
    // state, in more than one step, and tells the new frame's size late: each of
    // its moves and resizes for a short while is fitted again.
    QDeadlineTimer settling_;  // expired until a restore
    bool fit_queued_ = false;
};

}  // namespace quorvel
