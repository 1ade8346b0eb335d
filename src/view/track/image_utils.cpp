#include "view/track/image_utils.h"

#include <QImageReader>
#include <QPixmapCache>

#include "models/log/log_line.h"

namespace quorvel {

QPixmap ImageUtils::GetIconPixmap(const QString& path) {
    // The natural size has no width or height of its own: both parts are -1.
    const QString key = path + QStringLiteral("-1_-1");
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    QImageReader reader(path);
    pixmap = QPixmap::fromImageReader(&reader);
    if (!pixmap.isNull()) {
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }
    QV_WARNING(LOG_CAT_IMG).noquote() << "Error loading icon pixmap " << path << ": " << reader.errorString();
    return QPixmap(1, 1);
}

}  // namespace quorvel
