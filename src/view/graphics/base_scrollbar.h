#pragma once

#include <QAbstractSlider>
#include <QPoint>
#include <QRect>

namespace quorvel {

// The thin overlay scroll bar of the timeline views: a rounded handle, dragged by
// the handle only. With zoom grips the handle's ends ask the owner to zoom:
// userAskChangeScaleBegin (hovering a grip) … userAskChangeScale (each move) …
// userAskChangeScaleEnd (release). Its value mirrors the view's native bar.
class BaseScrollbar : public QAbstractSlider {
    Q_OBJECT
public:
    // Where the pointer is.
    enum HoverZone { kOutside = 0, kBody = 1, kStartGrip = 2, kEndGrip = 3 };

    BaseScrollbar(QWidget* parent, Qt::Orientation orientation);

    QSize sizeHint() const override;

    bool zoom_grips() const { return zoom_grips_; }
    void EnableZoomGrips() { zoom_grips_ = true; }
    void set_is_grip_cursor(bool is_grip_cursor) { is_grip_cursor_ = is_grip_cursor; }
    bool is_grip_cursor() const { return is_grip_cursor_; }
    int hover_zone() const { return hover_zone_; }
    bool IsGripDragging() const { return is_dragging_ && (hover_zone_ == kStartGrip || hover_zone_ == kEndGrip); }

    // Geometry along the bar (length) and across it (thickness).
    int Length() const;
    int Thickness() const;
    double HandleLength() const;
    int HandlePosition() const;
    QRect HandleRect() const;

signals:
    void valueChangedByUser();
    void userAskChangeScaleBegin(int anchor);
    void userAskChangeScale(double ratio);
    void userAskChangeScaleEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The pointer's coordinate along the bar.
    int AlongBar(const QPointF& pos) const;
    double AlongBarF(const QPointF& pos) const;

private:
    double PixelsPerValue() const;
    void UpdateHover(const QPointF& pos);
    void Drag(const QPointF& pos);

    bool zoom_grips_ = false;
    bool is_grip_cursor_ = false;
    int hover_zone_ = kOutside;
    QPoint press_pos_;
    int press_value_ = 0;
    bool is_dragging_ = false;
    double press_handle_length_ = 0.0;
    int press_page_step_ = 0;
};

}  // namespace quorvel
