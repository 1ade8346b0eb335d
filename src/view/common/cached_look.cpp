#include "view/common/cached_look.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <cmath>

namespace quorvel {

void PaintCachedLook(QWidget* widget, const QColor& backdrop, const QString& look,
                     const std::function<void(QPainter&)>& draw) {
    QPainter painter(widget);
    const qreal ratio = widget->devicePixelRatioF();
    // Antialiased edges blend a little differently into another pixel format,
    // so the picture is drawn in the format of the image the widget paints into.
    const QPaintDevice* target = painter.paintEngine()->paintDevice();
    const QImage::Format format = target != nullptr && target->devType() == QInternal::Image
                                      ? static_cast<const QImage*>(target)->format()
                                      : QImage::Format_Invalid;
    if (!backdrop.isValid() || backdrop.alpha() != 255 || ratio != std::floor(ratio) ||
        format == QImage::Format_Invalid) {
        draw(painter);
        return;
    }
    const QSize size = widget->size();
    // The look goes in whole: markers of arg() in its text must not be filled.
    const QString key = QStringLiteral("look:") + look +
                        QStringLiteral(":%1x%2@%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(backdrop.rgba(), 0, 16)
                            .arg(static_cast<int>(format));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QImage image(size * static_cast<int>(ratio), format);
        image.setDevicePixelRatio(ratio);
        image.fill(backdrop);
        {
            QPainter image_painter(&image);
            draw(image_painter);
        }
        picture = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(0, 0, picture);
}

}  // namespace quorvel
