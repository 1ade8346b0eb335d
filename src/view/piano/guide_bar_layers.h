#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector>

#include <utility>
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
// falls, so the pictures hold device pixels of one transform. Moved up or down
// by whole rows, a bar comes out the same wherever the engine's arithmetic
// moves its edges by exactly those rows: a key's band is drawn from a picture
// where that holds for all its bars, and filled where no picture does. That
// holds between places whose edges lie within the same powers of two, so a
// band keeps a few pictures, each drawn where a scroll first found none that
// serves (within the bars' room); once they are all in use, a band missed
// twice running at one place is drawn anew there in place of the picture used
// longest ago. Sideways, every bar's edges round anew: a horizontal move makes
// new pictures.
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
    // The bands of bars the last paint that returned true filled instead of
    // drawing them from a picture.
    int filled_bands() const { return filled_bands_; }

private:
    // A bar as the engine fills it, horizontal offset applied; its edges
    // `top` and `bottom` under a vertical offset from At (none before).
    struct EngineBar {
        double left;
        double right;
        double middle;
        double half_height;
        double top;
        double bottom;
        EngineBar At(double dy) const;
    };
    static EngineBar EngineBarOf(const QRectF& rect, double dx);
    // A piece of a bar in one layer: columns [first, last] of the bar's
    // [bar_first, bar_last].
    struct Piece {
        int bar;
        int layer;
        int first;
        int last;
        int bar_first;
        int bar_last;
    };
    // A band's `layers` bands of rows stacked, from device column left_ on,
    // drawn under the vertical offset `drawn_dy`; `used` the paint that last
    // drew from it.
    struct Picture {
        double drawn_dy = 0.0;
        QImage image;
        qint64 used = 0;
    };
    // A key's bars: device rows [top, top + rows) under the transform of
    // `device_`, and its pictures; `bars` indexes them in their order. A band
    // no picture shows exactly (none drawn yet where it lies too far off the
    // device) is filled.
    struct Band {
        int top = 0;
        int rows = 0;
        int layers = 0;
        std::vector<Picture> pictures;
        // Whether the pictures could not serve the last paint, and its
        // vertical device offset then.
        bool missed = false;
        double missed_dy = 0.0;
        // The columns each layer has pixels in.
        std::vector<std::pair<int, int>> layer_columns;
        std::vector<int> bars;
        std::vector<Piece> pieces;
        // The bars' columns on the device (the engine's), and their distinct
        // rows and heights.
        double left = 0.0;
        double right = 0.0;
        std::vector<EngineBar> shapes;
    };
    enum State { kSeenOnce, kBuilt, kRefused };
    // The same bars on the same device, whatever the vertical scroll.
    bool SameBars(const QVector<QRectF>& rects, const std::vector<Run>& runs, double opacity,
                  const QTransform& device, const QSize& device_size) const;
    // False where the keys' bands share pixel rows or the pictures grow too big.
    bool Build(const QVector<QRectF>& rects, const std::vector<int>& keys, const std::vector<Run>& runs);
    // Whether the picture drawn under `drawn_dy` shows the band's bars exactly
    // under a vertical device offset `dy`: each bar wholly outside `outer` or
    // wholly inside `inner` (no edge clipped), its edges moved exactly by whole
    // rows from the picture's.
    bool ShowsBand(const Band& band, double drawn_dy, double dy, const QRect& inner, const QRect& outer) const;
    // The band's picture that shows it exactly under `dy`, or null.
    Picture* PictureFor(Band& band, double dy, const QRect& inner, const QRect& outer);
    // Draws a picture of the band: each bar filled whole and alone on clear
    // pixels of `scratch` under `transform`, the band's rows from
    // `scratch_row` on, then its pieces copied to their layers.
    void DrawBand(const Band& band, Picture& picture, QImage& scratch, const QTransform& transform,
                  int scratch_row) const;
    // Draws the band's picture anew exactly where it lies on the device under
    // the vertical offset `dy`.
    void RedrawBand(const Band& band, Picture& picture, double dy) const;
    // Fills the bars of `bars` (ascending indices) as the scene's fills would.
    void FillBars(QPainter* painter, const std::vector<int>& bars) const;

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
    qint64 picture_pixels_ = 0;
    // Paints from the pictures so far, and the bands the last one filled.
    qint64 paints_ = 0;
    int filled_bands_ = 0;
    // Each bar as the engine fills it, and its colour.
    std::vector<EngineBar> engine_bars_;
    std::vector<QColor> colours_;
};

}  // namespace quorvel
