/*
 * Finds and checks the folder for exports, asking the file system again on each call since a
 * folder may vanish between two exports.
 */
#include "view/dialog/export_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/platform_integration.h"

namespace quorvel::ExportFolder {

namespace {
const char kContext[] = "quorvel::ExportFolder";
}

QString Proposed() {
    const QString desktop = PlatformIntegration::Instance().DesktopFolder();
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

QString StoredOr(const QString& stored) {
    return !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : Proposed();
}

QString Problem(const QString& folder) {
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    // Existence comes first, so a missing folder, or a plain file at that path, is reported as
    // missing and not as unwritable.
    if (!info.isDir()) {
        return QCoreApplication::translate(kContext, "导出目录不存在：%1").arg(shown);
    }
    if (!info.isWritable()) {
        return QCoreApplication::translate(kContext, "导出目录不可写：%1").arg(shown);
    }
    return QString();
}

}  // namespace quorvel::ExportFolder
