/*
 * Paints widgets through QPixmapCache, so equal looks are drawn once and then blitted. LookName
 * builds the key by appending; PaintCachedLook adds whatever else changes the pixels, draws into
 * an image on a miss, and falls back to drawing on the widget itself where a cached picture might
 * not match.
 */
#include "view/common/cached_look.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace quorvel {

LookName& LookName::operator<<(int part) {
    text_ += QLatin1Char(':');
    text_ += QString::number(part);
    return *this;
}

// The bits go in as hex: 1.0 becomes ":3ff0000000000000". Two values that differ only in the last
// bit still get different names.
LookName& LookName::operator<<(double part) {
    quint64 bits = 0;
    std::memcpy(&bits, &part, sizeof bits);
    text_ += QLatin1Char(':');
    text_ += QString::number(bits, 16);
    return *this;
}

LookName& LookName::operator<<(const QString& part) {
    text_ += QLatin1Char(':');
    text_ += part;
    return *this;
}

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
    // The image needs whole pixels: at ratio 1.5 a widget 25 wide would need 37.5. A target that
    // is not a QImage gives no format to match, so it is drawn in place as well.
    if (!backdrop.isValid() || backdrop.alpha() != 255 || ratio != std::floor(ratio) ||
        format == QImage::Format_Invalid) {
        draw(painter);
        return;
    }
    const QSize size = widget->size();
    // rgba() is unsigned and would be ambiguous between the int and double overloads, hence the
    // cast; distinct colours stay distinct.
    const QString key = (LookName(QLatin1String("look"))
                         << look << size.width() << size.height() << ratio << static_cast<int>(backdrop.rgba())
                         << static_cast<int>(format))
                            .text();
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QImage image(size * static_cast<int>(ratio), format);
        image.setDevicePixelRatio(ratio);
        image.fill(backdrop);
        {
            // The inner scope ends this painter before the image is moved from.
            QPainter image_painter(&image);
            draw(image_painter);
        }
        picture = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, picture);
    }
    // Drawn from the local pixmap, so the widget is painted even if the cache did not keep the
    // entry.
    painter.drawPixmap(0, 0, picture);
}

}  // namespace quorvel
