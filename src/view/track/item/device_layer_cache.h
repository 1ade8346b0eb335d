#pragma once

#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <QVector>
#include <QtGlobal>

#include <cstring>
#include <functional>

class QPainter;
class QWidget;

namespace quorvel {

// Sums up what a cached picture shows, so that a changed input gives another key.
class LayerKey {
public:
    LayerKey& Add(quint64 value) {
        value_ ^= value + 0x9E3779B97F4A7C15ull + (value_ << 6) + (value_ >> 2);
        return *this;
    }
    LayerKey& Add(int value) { return Add(static_cast<quint64>(static_cast<quint32>(value))); }
    LayerKey& Add(bool value) { return Add(static_cast<quint64>(value ? 1 : 2)); }
    LayerKey& Add(double value) {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Add(bits);
    }
    quint64 value() const { return value_; }

private:
    quint64 value_ = 0xCBF29CE484222325ull;
};

// What many pictures begin with alike (a pattern's body): drawn once by
// `paint` onto a clear picture for each key, scale, place within a pixel and
// size, and copied into every picture that begins with it.
struct LayerStart {
    quint64 key = 0;
    std::function<void(QPainter* painter)> paint;
};

// Pictures of items drawn once in device pixels and then copied to the screen
// while nothing they show changes: the note miniatures of hundreds of patterns
// cost one image copy each per repaint instead of thousands of rectangles. The
// pictures share one memory budget, the least recently drawn going first; a
// picture too large for it, or a painter that rotates or scales by the screen's
// pixel ratio, is painted directly. GUI thread only, but for the paints
// `DrawAhead` hands to other threads.
class DeviceLayerCache {
public:
    // Draws onto `painter`: with `started`, a picture holding just what its
    // Start drew; else a clear picture, or the screen when painting directly,
    // where it draws the start's part itself.
    using Paint = std::function<void(QPainter* painter, bool started)>;
    using Start = LayerStart;

    // Draws what `paint` draws inside `area` (item coordinates of the painter)
    // from owner's picture, drawing the picture again first when `content`, the
    // painter's scale or the item's place within a device pixel changed. The
    // picture equals direct painting: it is drawn at the same scale and
    // sub-pixel offset and copied at whole pixels. A picture is never shown at
    // another scale than its own: after a zoom each is drawn anew before it is
    // copied. `content` includes what `start` draws.
    // `before_drawing`, if any, runs when the picture is found stale, before it
    // is drawn (it may draw it ahead, with others).
    static void Draw(const void* owner, QPainter* painter, const QRectF& area, quint64 content, const Paint& paint,
                     const Start& start = {}, const std::function<void()>& before_drawing = {});
    // One picture a coming paint will ask for: what `Draw` would get, with the
    // device transform its painter will have. Its paint and start only read
    // what they show: they may run on another thread.
    struct Order {
        const void* owner = nullptr;
        QTransform device;
        QRectF area;
        quint64 content = 0;
        Paint paint;
        Start start;
    };
    // Draws the pictures of `orders` that are missing or stale, on several
    // threads, the caller waiting for them, so that the paint then only copies
    // them; an order whose transform differs from the paint's is drawn again
    // by `Draw`. Pictures and starts enter the caches on the caller's thread.
    static void DrawAhead(const QVector<Order>& orders);
    // Off leaves every picture to `Draw` on the GUI thread (for tests that
    // compare the two).
    static void set_draws_ahead(bool draws);
    // A view's paint of its items over its cached opaque background, while
    // the object lives; `exposed` is the paint's region (viewport pixels).
    // Meanwhile a picture shown at one place twice over the same background is
    // kept composed over the pixels beneath it, and copied instead of blended
    // from then on: `BackgroundDrawn` marks every change of the background,
    // and a picture only counts as over the background where nothing this
    // paint drew before it touches it (`DrawnDirectly` tells of what items
    // draw without a picture).
    class ViewPaint {
    public:
        ViewPaint(const QWidget* viewport, const QRegion& exposed);
        ~ViewPaint();
        ViewPaint(const ViewPaint&) = delete;
        ViewPaint& operator=(const ViewPaint&) = delete;
    };
    static void BackgroundDrawn();
    // Meanwhile, pictures shown with nothing but the paint's region for a clip
    // are drawn together once the items are: this draws those put off so far,
    // before anything else draws over them.
    static void ItemsDrawn();
    // Off blends every picture (for tests that compare the two).
    static void set_composes(bool composes);
    static void DrawnDirectly(QPainter* painter, const QRectF& area);
    // Whether owner's picture is kept composed over the background now, for tests.
    static bool HoldsComposed(const void* owner);
    // Drops owner's picture (an item that goes).
    static void Forget(const void* owner);
    // Whether owner has a picture now, for tests.
    static bool Holds(const void* owner);
};

// Fills axis-aligned rectangles (painter coordinates) with the painter's solid
// brush, at its opacity over what is there, as the painter's own
// non-antialiased drawRects does, pixel for pixel, but writing the pixels of a
// 32-bit image device directly: a miniature's hundreds of one-pixel notes cost
// a few stores each instead of a rasterised shape. `device_clip` is the
// painter's only clip, in device pixels as the caller set it. Returns false,
// having drawn nothing, where that equality is not sure (another device, a
// scale, antialiasing, a mode other than plain blending, a translucent edge at
// a pixel centre); the caller then draws.
bool FillRects(QPainter* painter, const QRectF& device_clip, const QVector<QRectF>& rects);

}  // namespace quorvel
