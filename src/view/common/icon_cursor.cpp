/*
 * Scales the icon to device pixels, then marks the ratio: at ratio 2 the 48 × 48 image still
 * measures 24 × 24 logically.
 */
#include "view/common/icon_cursor.h"

#include <QPixmap>

namespace quorvel {
namespace {
constexpr int kCursorSize = 24;
}  // namespace

QCursor IconCursor(const QString& path, qreal ratio) {
    QPixmap pixmap = QPixmap(path).scaled(QSize(kCursorSize, kCursorSize) * ratio, Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    return QCursor(pixmap, 6, 20);
}

}  // namespace quorvel
