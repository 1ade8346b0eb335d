#pragma once

#include <QPointF>

#include "view/graphics/base_scrollbar.h"

namespace quorvel {

class BaseScale;
class ScaleScrollbarContext;

// One of the piano roll's two bars: page buttons, a scroll track and a zoom
// slider with − and + for its own axis (time for the horizontal bar, key rows for
// the vertical one). Zooming keeps what is at the viewport's centre in place.
class ScaleScrollbar : public BaseScrollbar {
    Q_OBJECT
public:
    enum PressMode { kNothing = 0, kScrolling = 1, kZooming = 2, kIdle = 3 };

    // Regions along the bar, from its start; the rest are counted from its end.
    static constexpr int kThickness = 16;
    static constexpr int kTrackStart = 20;
    static constexpr int kTrackEndGap = 144;  // the track ends 144 px before the bar's end
    static constexpr int kZoomTravel = 74;

    ScaleScrollbar(ScaleScrollbarContext* context, QWidget* parent, Qt::Orientation orientation);

    QSize sizeHint() const override;
    int press_mode() const { return press_mode_; }

    // The scroll track's length and the handle and zoom knob as drawn, along the
    // bar's orientation.
    int TrackLength() const;
    QRect ScrollHandleRect() const;
    QRect ZoomKnobRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What stays at the viewport's centre while zooming: a tick or a pitch.
    double CentreAnchor() const;
    void RestoreCentre(double anchor);
    BaseScale* Axis() const;
    double ZoomRange() const;
    double LeastZoom() const;
    void SetFactorAroundCentre(double factor);
    void RefreshTimeLine();
    // A rectangle given along and across the bar, turned for a vertical bar.
    QRect Oriented(int along, int across, int length, int thickness) const;

    int press_mode_ = kIdle;
    ScaleScrollbarContext* context_;
    QPointF press_pos_;
    double press_factor_ = 0.0;
    int press_value_ = 0;
};

}  // namespace quorvel
