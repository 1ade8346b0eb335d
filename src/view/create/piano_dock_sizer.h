#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>

class QDockWidget;
class QMainWindow;

namespace quorvel {

// Keeps the editor window's piano dock inside the window at the share of its
// height the person last gave it (by the dock's separator), through every resize
// of the window and every drag of a separator; a smaller window never takes the
// track view below the height that shows its rulers and one track row. The
// roll's maximise gives the dock the largest height until it is pressed again.
class PianoDockSizer : public QObject {
    Q_OBJECT
public:
    // The share a window opens with.
    static constexpr double kOpeningShare = 2.0 / 3.0;

    // `track_view_minimum` gives the track view's least height at the time of asking.
    PianoDockSizer(QMainWindow* window, QDockWidget* dock, std::function<int()> track_view_minimum);

    double share() const { return share_; }
    // A new share, applied once the window's layout has settled.
    void SetShare(double share);
    // The roll's maximise button: the largest height the layout allows, and on
    // the next press the share the person had before.
    void ToggleMaximised();
    bool maximised() const { return maximised_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Docked() const;
    // The share the dock has now, of what shows of it inside the window.
    double ShownShare() const;
    void FitSoon();
    void Fit();
    void ResizeDock(int height);

    QMainWindow* window_;
    QDockWidget* dock_;
    std::function<int()> track_view_minimum_;
    double share_ = kOpeningShare;
    // The window's size as of its last resize: a dock resized at another size is
    // the window's layout following the new size.
    QSize window_size_;
    // The dock's height while the window kept its size, and the height the last fit
    // left: when they differ at a resize, the person moved the separator (or
    // maximised the roll) meanwhile, and that height is their choice.
    int settled_height_ = -1;
    int fitted_height_ = -1;
    // Where the last fit left the dock: a separator drag moves it elsewhere.
    QRect fitted_geometry_;
    bool fit_pending_ = false;
    bool maximised_ = false;
    double share_before_maximised_ = kOpeningShare;
    // From a fit until the layout has placed the dock for it.
    bool fitting_ = false;
};

}  // namespace quorvel
