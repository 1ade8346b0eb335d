#pragma once

#include <QPixmap>
#include <QString>

namespace quorvel {

// Image files as pixmaps through the process-wide pixmap cache. GUI thread only.
class ImageUtils {
public:
    // The file at its natural size. A file that cannot be read gives a warning and
    // a 1 x 1 pixmap and is not cached, so the next call reads it again (an avatar
    // may be downloaded meanwhile).
    static QPixmap GetIconPixmap(const QString& path);
};

}  // namespace quorvel
