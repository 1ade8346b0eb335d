#pragma once

#include <QtGlobal>

#include <cstring>
#include <functional>

class QPainter;
class QRectF;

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

// Pictures of items drawn once in device pixels and then copied to the screen
// while nothing they show changes: the note miniatures of hundreds of patterns
// cost one image copy each per repaint instead of thousands of rectangles. The
// pictures share one memory budget, the least recently drawn going first; a
// picture too large for it, or a painter that rotates or scales by the screen's
// pixel ratio, is painted directly. GUI thread only.
class DeviceLayerCache {
public:
    using Paint = std::function<void(QPainter* painter)>;
    using Repaint = std::function<void()>;

    // Draws what `paint` draws inside `area` (item coordinates of the painter)
    // from owner's picture, drawing the picture again first when `content`, the
    // painter's scale or the item's place within a device pixel changed. The
    // picture equals direct painting: it is drawn at the same scale and
    // sub-pixel offset and copied at whole pixels.
    //
    // With `repaint` (the owner was only rescaled: a zoom), the old picture is
    // shown stretched for now and drawn again exactly on a later turn of the
    // event loop, a few pictures a turn; `repaint` is called when it is ready.
    // A zoom of hundreds of items then paints at once. `paint` must then hold
    // copies of what it draws from, not references.
    static void Draw(const void* owner, QPainter* painter, const QRectF& area, quint64 content, const Paint& paint,
                     const Repaint& repaint = {});
    // Drops owner's picture and any drawing of it still to come (an item that goes).
    static void Forget(const void* owner);
    // Whether owner has a picture now, for tests.
    static bool Holds(const void* owner);
    // How many pictures are still to be drawn exactly after a zoom.
    static int PendingCount();
};

}  // namespace quorvel
