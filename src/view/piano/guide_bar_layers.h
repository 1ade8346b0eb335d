#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector>

#include <vector>

class QPainter;

namespace quorvel {

// The other patterns' guide bars as the piano scene fills them: translucent,
// antialiased, each pattern's in one call, in the order given. Zoomed out,
// thousands of them cost a fill each a frame. One picture of them all would
// not do: where two bars touch a pixel the second blends over the first, and
// a picture composited once blends differently. So the bars of each key are
// dealt into layers, column by column in their order, and the layers drawn
// into a picture of the key's band; drawing the layers in turn over whatever
// lies beneath gives every pixel the same blends in the same order as the
// fills. The engine's rounding of an edge depends on where on the device it
// falls, so the pictures hold device pixels of one transform: they serve a
// repaint of the same bars at the same place (a resize, a range change, a
// dropped cache), not a scroll.
class GuideBarLayers {
public:
    // The bars of one pattern, filled in one colour.
    struct Run {
        QColor colour;
        int begin;
        int end;
    };

    // Paints `rects` (scene coordinates, keys[i] the key of rects[i]) as the
    // fills of `runs` would at the painter's opacity, from the pictures. False,
    // painting nothing, where the pictures could not show exactly that.
    bool Paint(QPainter* painter, const QRectF& exposed, const QVector<QRectF>& rects, const std::vector<int>& keys,
               const std::vector<Run>& runs);

private:
    // A key's bars: device pixel rows [top, top + rows), one picture of
    // `layers` bands of them stacked, from device column left_ on.
    struct Band {
        int top = 0;
        int rows = 0;
        int layers = 0;
        QImage picture;
    };
    enum State { kSeenOnce, kBuilt, kRefused };
    bool SameBars(const QVector<QRectF>& rects, const std::vector<Run>& runs, double opacity,
                  const QTransform& device, const QSize& device_size) const;
    // False where the keys' bands share pixel rows or the pictures grow too big.
    bool Build(const QVector<QRectF>& rects, const std::vector<int>& keys, const std::vector<Run>& runs);

    // What the pictures show: the bars, and where on which device.
    QVector<QRectF> rects_;
    std::vector<Run> runs_;
    double opacity_ = -1.0;
    QTransform device_;
    QSize device_size_;
    State state_ = kRefused;
    int left_ = 0;
    int width_ = 0;
    std::vector<Band> bands_;
};

}  // namespace quorvel
