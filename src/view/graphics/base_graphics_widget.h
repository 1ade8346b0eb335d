#pragma once

#include <QGraphicsView>
#include <QPointF>

class QAbstractSlider;
class QScrollBar;
class QTimer;

namespace quorvel {

class BaseScrollbar;

// A graphics view with thin overlay scroll bars of our own over its hidden native
// ones (which stay the source of truth), middle-button panning, automatic
// scrolling while a left drag nears the viewport's edge, and Shift+wheel for
// horizontal scrolling.
class BaseGraphicsWidget : public QGraphicsView {
    Q_OBJECT
public:
    // Directions of the automatic scroll.
    enum EdgeDirection { kNoEdge = 0, kEdgeUp = 1, kEdgeLeft = 2, kEdgeRight = 3, kEdgeDown = 4 };

    explicit BaseGraphicsWidget(QWidget* parent = nullptr);

    // An extra inset below the horizontal bar.
    virtual int BottomMargin() const;

    // The bars are created by the subclass with this view as parent. Setting one
    // wires it to its native bar both ways: the native bar's value and range
    // changes reach SyncCustomScrollBars, the custom bar's value reaches the native
    // bar.
    BaseScrollbar* hor_scrollbar() const { return hor_scrollbar_; }
    void set_hor_scrollbar(BaseScrollbar* bar);
    BaseScrollbar* ver_scrollbar() const { return ver_scrollbar_; }
    void set_ver_scrollbar(BaseScrollbar* bar);

    void LayoutScrollBars();

    int edge_direction() const { return edge_direction_; }
    double edge_speed() const { return edge_speed_; }
    bool is_pressed() const { return is_pressed_; }
    bool is_panning() const { return is_panning_; }

public slots:
    void SyncCustomScrollBars();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    bool event(QEvent* event) override;

    // Release bookkeeping: the press forgotten, the automatic scroll stopped.
    void ResetPress();
    // Scrolls as the plain wheel does; Shift turns it sideways at a sixteenth of
    // the speed.
    void ScrollByWheel(QWheelEvent* event);

    QPointF press_scene_pos() const { return press_scene_pos_; }
    QPointF press_pos() const { return press_pos_; }
    int press_button() const { return press_button_; }

private:
    // Wires a custom bar to its native one both ways.
    void MirrorNativeBar(QScrollBar* native, BaseScrollbar* bar);
    // Copies range, value and steps of the native bars to the custom ones.
    void CopyNativeBars();
    void EdgeScrollStep();
    // Updates the automatic scroll from a drag move (view coordinates).
    void TrackEdge(const QPointF& pos);
    // The custom bar when there is one, else the native one.
    QAbstractSlider* HorizontalBar() const;
    QAbstractSlider* VerticalBar() const;

    // Scrolled since the cached background was last drawn.
    bool background_moved_ = false;
    int edge_direction_ = kNoEdge;
    QTimer* edge_timer_ = nullptr;
    double min_edge_speed_ = 0.02;
    double edge_speed_ = 0.02;
    BaseScrollbar* ver_scrollbar_ = nullptr;
    BaseScrollbar* hor_scrollbar_ = nullptr;
    bool is_panning_ = false;
    bool is_pressed_ = false;
    int press_button_ = Qt::NoButton;
    QPointF press_scene_pos_;
    QPointF press_pos_;
    int press_hor_value_ = 0;
    int press_ver_value_ = 0;
    // A scroll's replay of the pointer's last move waits, posted.
    bool hover_replay_posted_ = false;
};

// Makes a widget lay itself out again: a resize event from its size to its size.
void SendResizeEvent(QWidget* widget);

}  // namespace quorvel
