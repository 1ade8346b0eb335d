#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

class QFontMetricsF;

namespace quorvel {

class ScaledXAxis;
class Work;
struct GridLine;

// The ruler over a timeline view: bar numbers, beat and grid ticks and the loop
// range. A press moves the play position, the loop's handles and bar drag the
// loop, a click on the loop bar switches looping, the wheel zooms (vertical) or
// scrolls (horizontal) the time axis.
class TimeScaleWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 35;
    // A loop is never made shorter than two quarter notes through its handles.
    static constexpr int kMinLoopTicks = 960;

    // What a press grabbed.
    enum DragMode { kLoopStart = 0, kLoopEnd = 1, kLoopBar = 2, kPlayPosition = 3, kIdle = 4 };

    TimeScaleWidget(ScaledXAxis* x_axis, QWidget* parent = nullptr);

    ScaledXAxis* x_axis() const { return x_axis_; }
    int drag_mode() const { return drag_mode_; }
    bool is_hover() const { return is_hover_; }
    QRectF start_handle_rect() const { return start_handle_rect_; }
    QRectF end_handle_rect() const { return end_handle_rect_; }
    QRectF loop_bar_rect() const { return loop_bar_rect_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int HitTest(const QPointF& pos) const;
    void UpdateHover(const QPointF& pos);
    // Applies a drag in one of the loop modes; false when it changed nothing.
    bool DragLoop(int tick);
    void PaintGrid(QPainter& painter);
    // Label every n-th bar line of `lines`, so that no two bar numbers meet.
    long long BarLabelStride(const Work& work, const std::vector<GridLine>& lines, const QFontMetricsF& metrics) const;
    void PaintLoop(QPainter& painter);

    int drag_mode_ = kIdle;
    ScaledXAxis* x_axis_;
    QPointF press_pos_;
    bool is_dragging_ = false;
    int press_tick_ = 0;
    int press_loop_start_ = 0;
    int press_loop_end_ = 0;
    QRectF start_handle_rect_;
    QRectF end_handle_rect_;
    QRectF loop_bar_rect_;
    bool is_hover_ = false;
};

}  // namespace quorvel
