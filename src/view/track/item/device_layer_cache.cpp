#include "view/track/item/device_layer_cache.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace quorvel {

namespace {

// A full-HD screen of pictures several times over; a picture larger than a
// quarter of it (a pattern zoomed far in) is painted directly.
constexpr qsizetype kBudgetBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxLayerPixels = 2 * 1024 * 1024;

struct Layer {
    quint64 key = 0;
    QImage image;
};

// Never destroyed: items may go after static destruction has begun.
QCache<const void*, Layer>& Layers() {
    static auto* layers = new QCache<const void*, Layer>(kBudgetBytes);
    return *layers;
}

}  // namespace

void DeviceLayerCache::Draw(const void* owner, QPainter* painter, const QRectF& area, quint64 content,
                            const Paint& paint) {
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
    if (layer == nullptr || layer->key != key) {
        QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter layer_painter(&image);
            layer_painter.setTransform(into);
            layer_painter.setClipRect(area);
            paint(&layer_painter);
        }
        const qsizetype cost = image.sizeInBytes();
        if (!layers.insert(owner, new Layer{key, std::move(image)}, cost)) {
            paint(painter);
            return;
        }
        layer = layers.object(owner);
    }
    painter->save();
    painter->setTransform(QTransform());
    // What remains with no transform of ours is the widget's whole-pixel offset
    // in its window.
    const QTransform base = painter->deviceTransform();
    if (base.type() > QTransform::TxTranslate) {
        painter->restore();
        paint(painter);
        return;
    }
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPointF(pixels.left() - base.dx(), pixels.top() - base.dy()), layer->image);
    painter->restore();
}

void DeviceLayerCache::Forget(const void* owner) { Layers().remove(owner); }

bool DeviceLayerCache::Holds(const void* owner) { return Layers().contains(owner); }

}  // namespace quorvel
