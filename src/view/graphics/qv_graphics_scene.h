#pragma once

#include <QGraphicsScene>

namespace quorvel {

class ScaledXAxis;

// The scene under a timeline view: its rectangle follows the work's length and
// the zoom, and it paints the bar, beat and grid lines behind the items.
class QvGraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    QvGraphicsScene(ScaledXAxis* x_axis, QObject* parent = nullptr);

    ScaledXAxis* x_axis() const { return x_axis_; }
    int left_margin() const { return left_margin_; }

    virtual double SceneHeight() const = 0;

public slots:
    void SyncSceneRect();

protected:
    // The scene rectangle starts at x = −left_margin.
    void set_left_margin(int left_margin) { left_margin_ = left_margin; }
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    ScaledXAxis* x_axis_;
    int left_margin_ = 0;
};

}  // namespace quorvel
