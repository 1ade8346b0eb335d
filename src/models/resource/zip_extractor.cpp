#include "models/resource/zip_extractor.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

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
    // What the archive declares already past the bound: refused before a byte is
    // written. (The bound is checked again on the bytes unpacked: declared sizes may lie.)
    qint64 declared = 0;
    for (const QuaZipFileInfo64& info : zip.getFileInfoList64()) {
        declared += static_cast<qint64>(qMin<quint64>(info.uncompressedSize, quint64(max_total_bytes) + 1));
        if (declared > max_total_bytes) {
            result.size_limit_hit = true;
            zip.close();
            return result;
        }
    }
    const QString root = QDir(target_dir).absolutePath();
    QDir().mkpath(root);
    // Entries are unpacked into a folder of their own beside the target's content
    // and moved into place only once the whole archive has passed its bounds: an
    // unpack stopped midway leaves nothing behind.
    QTemporaryDir staging(root + QStringLiteral("/.unpacking-XXXXXX"));
    if (!staging.isValid()) {
        result.opened = false;
        zip.close();
        return result;
    }
    QStringList files;
    QStringList folders;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more && !result.size_limit_hit; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            continue;
        }
        const QString relative = SafeRelativePath(info.name);
        if (relative.isEmpty() || IsLink(info)) {
            result.refused.append(info.name);
            continue;
        }
        if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'))) {
            folders.append(relative);
            continue;
        }
        const QString staged = staging.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(staged).absolutePath());
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            result.refused.append(info.name);
            continue;
        }
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
        ok = out.flush() && ok;
        out.close();
        if (ok) {
            files.removeAll(relative);  // a later entry of the same name wins
            files.append(relative);
        } else {
            QFile::remove(staged);
            result.refused.append(info.name);
        }
    }
    zip.close();
    if (result.size_limit_hit) {
        return result;  // the staging folder goes with `staging`
    }
    for (const QString& folder : std::as_const(folders)) {
        QDir().mkpath(root + QLatin1Char('/') + folder);
    }
    for (const QString& relative : std::as_const(files)) {
        const QString target = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // rename(2) replaces an older file of the same name in one step.
        if (std::rename(QFile::encodeName(staging.path() + QLatin1Char('/') + relative).constData(),
                        QFile::encodeName(target).constData()) == 0) {
            ++result.extracted;
        } else {
            result.refused.append(relative);
        }
    }
    return result;
}

}  // namespace quorvel
