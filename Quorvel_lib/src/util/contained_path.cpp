/*
 * Joins a folder and a bare file name, and gives the empty text for empty parts, dot names,
 * separators of either kind or NUL characters.
 */
#include "util/contained_path.h"

#include <QDir>

namespace quorvel {

QString ContainedFilePath(const QString& folder, const QString& file_name) {
    if (folder.isEmpty() || file_name.isEmpty() || file_name == QLatin1String(".") ||
        file_name == QLatin1String("..") || file_name.contains(QLatin1Char('/')) ||
        file_name.contains(QLatin1Char('\\')) || file_name.contains(QChar(0))) {
        return QString();
    }
    return folder + QDir::separator() + file_name;
}

}  // namespace quorvel
