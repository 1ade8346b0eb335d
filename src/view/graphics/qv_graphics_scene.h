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
    // What the views scroll over: the work's length at the zoom, the scene's
    // height. The scene's own rectangle is the same unless its index bounds
    // are kept through zooms.
    QRectF ContentRect() const { return content_rect_; }

public slots:
    void SyncSceneRect();

signals:
    void ContentRectChanged();

protected:
    // The content starts at x = −left_margin.
    void set_left_margin(int left_margin) { left_margin_ = left_margin; }
    // Qt builds its item index anew at every change of the scene's rectangle.
    // Kept, the views are given the content to scroll over, and the scene's
    // own rectangle, which then bounds only the index, grows ahead of the
    // content and shrinks only far behind it: a zoom keeps the index.
    void KeepIndexBoundsThroughZooms() { keep_index_bounds_ = true; }
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    ScaledXAxis* x_axis_;
    int left_margin_ = 0;
    QRectF content_rect_;
    bool keep_index_bounds_ = false;
};

}  // namespace quorvel
