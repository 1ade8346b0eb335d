#pragma once

#include <QObject>
#include <QPointF>

class QNativeGestureEvent;
class QWheelEvent;

namespace quorvel {

// One zoomable axis of a timeline editor: pixels per unit (tick or row) are
// base() × scale_factor(). Whoever draws with the axis repaints on ScaleChanged.
// Widgets beside a view emit the Other… signals to hand their wheel, zoom, scroll
// and gesture input to the view that owns the axis.
class BaseScale : public QObject {
    Q_OBJECT
public:
    BaseScale(double base, double scale_factor, QObject* parent = nullptr);

    double base() const { return base_; }
    double scale_factor() const { return scale_factor_; }
    // Pixels one unit takes at the current zoom.
    double UnitPixels() const { return base_ * scale_factor_; }

public slots:
    // A value above 0 is a limit; 0 or less means none.
    virtual double MaxScale() const;
    virtual double MinScale() const;
    // Clamps to the limits as they are now (the lower one wins when they cross)
    // and emits ScaleChanged even when the value stays. A result that is not a
    // positive number leaves the factor as it was.
    void set_scale_factor(double scale_factor);

signals:
    void ScaleChanged();
    void OtherWidgetScrollChanged(QWheelEvent* event);
    void OtherWidgetScaleXChanged(double angel, QPointF pos);
    void OtherWidgetScrollXChanged(int tick, int x);
    void OtherWidgetScaleYChanged(double angel, QPointF pos);
    void OtherWidgetNativeEventChanged(QNativeGestureEvent* event);

private:
    double base_;
    double scale_factor_;
};

}  // namespace quorvel
