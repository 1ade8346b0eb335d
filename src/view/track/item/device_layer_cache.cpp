#include "view/track/item/device_layer_cache.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTimer>
#include <QTransform>

namespace quorvel {

namespace {

// A full-HD screen of pictures several times over; a picture larger than a
// quarter of it (a pattern zoomed far in) is painted directly.
constexpr qsizetype kBudgetBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxLayerPixels = 2 * 1024 * 1024;
// The share of a turn of the event loop that exact redrawing after a zoom takes,
// so that the next wheel notch or frame is not held up.
constexpr qint64 kRedrawSliceNs = 4'000'000;

struct Layer {
    quint64 key = 0;
    QImage image;
};

// A picture shown stretched after a zoom, to be drawn at its new scale.
struct PendingLayer {
    QTransform into;
    QSize size;
    quint64 key = 0;
    DeviceLayerCache::Paint paint;
    DeviceLayerCache::Repaint repaint;
};

// Never destroyed: items may go after static destruction has begun.
QCache<const void*, Layer>& Layers() {
    static auto* layers = new QCache<const void*, Layer>(kBudgetBytes);
    return *layers;
}

QHash<const void*, PendingLayer>& Pending() {
    static auto* pending = new QHash<const void*, PendingLayer>;
    return *pending;
}

// The picture's own bounds are its only clip: a clip at the area's fractional
// edges would cut the partly covered pixels direct painting shows there.
QImage DrawLayer(const QSize& size, const QTransform& into, const DeviceLayerCache::Paint& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter layer_painter(&image);
    layer_painter.setTransform(into);
    paint(&layer_painter);
    return image;
}

void DrawPendingSlice();

QTimer& RedrawTimer() {
    static auto* timer = [] {
        auto* made = new QTimer;
        made->setSingleShot(true);
        made->setInterval(0);
        QObject::connect(made, &QTimer::timeout, made, &DrawPendingSlice);
        return made;
    }();
    return *timer;
}

void DrawPendingSlice() {
    QHash<const void*, PendingLayer>& pending = Pending();
    QElapsedTimer slice;
    slice.start();
    while (!pending.isEmpty() && slice.nsecsElapsed() < kRedrawSliceNs) {
        const auto next = pending.begin();
        const void* owner = next.key();
        const PendingLayer job = std::move(next.value());
        pending.erase(next);
        QImage image = DrawLayer(job.size, job.into, job.paint);
        const qsizetype cost = image.sizeInBytes();
        Layers().insert(owner, new Layer{job.key, std::move(image)}, cost);
        job.repaint();
    }
    if (!pending.isEmpty()) {
        RedrawTimer().start();
    }
}

}  // namespace

void DeviceLayerCache::Draw(const void* owner, QPainter* painter, const QRectF& area, quint64 content,
                            const Paint& paint, const Repaint& repaint) {
    const QTransform device = painter->deviceTransform();
    const QRect pixels = device.mapRect(area).toAlignedRect();
    const bool plain = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0 &&
                       painter->device() != nullptr && painter->device()->devicePixelRatio() == 1.0;
    if (!plain || pixels.isEmpty() || static_cast<qint64>(pixels.width()) * pixels.height() > kMaxLayerPixels) {
        paint(painter);
        return;
    }
    // The picture's own origin is the whole device pixel at its top left; what
    // is left of the transform is the scale and the item's sub-pixel offset.
    const QTransform into = device * QTransform::fromTranslate(-pixels.left(), -pixels.top());
    const quint64 key = LayerKey()
                            .Add(content)
                            .Add(into.m11())
                            .Add(into.m22())
                            .Add(into.dx())
                            .Add(into.dy())
                            .Add(pixels.width())
                            .Add(pixels.height())
                            .value();
    QCache<const void*, Layer>& layers = Layers();
    Layer* layer = layers.object(owner);
    const auto queued = Pending().constFind(owner);
    const bool already_queued = queued != Pending().constEnd() && queued->key == key;
    const bool stretched = layer != nullptr && layer->key != key && (repaint || already_queued);
    if (stretched) {
        if (!already_queued) {
            Pending().insert(owner, PendingLayer{into, pixels.size(), key, paint, repaint});
            RedrawTimer().start();
        }
    } else if (layer == nullptr || layer->key != key) {
        Pending().remove(owner);
        QImage image = DrawLayer(pixels.size(), into, paint);
        const qsizetype cost = image.sizeInBytes();
        if (!layers.insert(owner, new Layer{key, std::move(image)}, cost)) {
            paint(painter);
            return;
        }
        layer = layers.object(owner);
    }
    // What remains with no transform of ours is the widget's whole-pixel offset
    // in its window. The few settings changed are put back by hand: a state
    // saved for each of hundreds of items a frame costs more than the copy.
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    const QTransform base = painter->deviceTransform();
    if (base.type() > QTransform::TxTranslate) {
        painter->setWorldTransform(world);
        paint(painter);
        return;
    }
    const qreal opacity = painter->opacity();
    const QPainter::CompositionMode mode = painter->compositionMode();
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPointF at(pixels.left() - base.dx(), pixels.top() - base.dy());
    if (stretched) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(QRectF(at, QSizeF(pixels.size())), layer->image);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    } else {
        painter->drawImage(at, layer->image);
    }
    painter->setCompositionMode(mode);
    painter->setOpacity(opacity);
    painter->setWorldTransform(world);
}

void DeviceLayerCache::Forget(const void* owner) {
    Layers().remove(owner);
    Pending().remove(owner);
}

bool DeviceLayerCache::Holds(const void* owner) { return Layers().contains(owner); }

int DeviceLayerCache::PendingCount() { return static_cast<int>(Pending().size()); }

}  // namespace quorvel
