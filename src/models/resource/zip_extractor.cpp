#include "models/resource/zip_extractor.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace quorvel {

namespace {

bool IsLink(const QuaZipFileInfo64& info) {
    // Unix modes travel in the high half of the external attributes.
    const quint32 mode = info.externalAttr >> 16;
    return (mode & S_IFMT) == S_IFLNK;
}

}  // namespace

QString ZipExtractor::SafeRelativePath(const QString& entry_name) {
    QString name = entry_name;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name[1] == QLatin1Char(':'))) {
        return QString();
    }
    QStringList kept;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            return QString();
        }
        if (part != QLatin1String(".")) {
            kept.append(part);
        }
    }
    return kept.join(QLatin1Char('/'));
}

ZipExtractor::Result ZipExtractor::Extract(const QString& archive_path, const QString& target_dir,
                                           qint64 max_total_bytes, int max_entries) {
    Result result;
    QuaZip zip(archive_path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip)) {
        return result;
    }
    result.opened = true;
    // The central directory's count bounds the walk below, so checking it first
    // refuses an archive of countless tiny entries before anything is written.
    if (max_entries >= 0 && zip.getEntriesCount() > max_entries) {
        result.entry_limit_hit = true;
        zip.close();
        return result;
    }
    const QString root = QDir(target_dir).absolutePath();
    QDir().mkpath(root);
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            continue;
        }
        const QString relative = SafeRelativePath(info.name);
        if (relative.isEmpty() || IsLink(info)) {
            result.refused.append(info.name);
            continue;
        }
        const QString target = root + QLatin1Char('/') + relative;
        if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'))) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            result.refused.append(info.name);
            continue;
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            result.refused.append(info.name);
            continue;
        }
        char buffer[64 * 1024];
        bool ok = true;
        for (;;) {
            const qint64 got = entry.read(buffer, sizeof buffer);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) {
                break;
            }
            // Counted on the bytes really unpacked: the sizes an archive declares
            // may lie.
            total += got;
            if (total > max_total_bytes) {
                result.size_limit_hit = true;
                ok = false;
                break;
            }
            if (out.write(buffer, got) != got) {
                ok = false;
                break;
            }
        }
        entry.close();
        if (ok && out.commit()) {
            ++result.extracted;
        } else {
            out.cancelWriting();
            result.refused.append(info.name);
        }
        if (result.size_limit_hit) {
            break;
        }
    }
    zip.close();
    return result;
}

}  // namespace quorvel
