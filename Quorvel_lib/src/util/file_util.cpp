#include "util/file_util.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>

namespace quorvel::FileUtil {

namespace {

constexpr qint64 kDigestChunk = 10240;

bool EntryExists(const QString& path) {
    // Counts dangling links too: the caller asks whether a name is taken.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// True when the text has a "/" and does not end with one: the guard shared by the
// stem and name helpers.
bool HasNameAfterSlash(const QString& text) {
    return text.contains(QLatin1Char('/')) && !text.endsWith(QLatin1Char('/'));
}

}  // namespace

void EnsureDir(const QString& dir) {
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
    }
}

QString DeviceMd5(QIODevice& device) {
    // The size taken before opening bounds the read, so a growing file is
    // digested up to its size at the start.
    qint64 remaining = device.size();
    if (device.isOpen() || !device.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buffer[kDigestChunk];
    qint64 chunk = std::min(remaining, kDigestChunk);
    while (chunk > 0) {
        const qint64 got = device.read(buffer, chunk);
        if (got <= 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer, static_cast<qsizetype>(got)));
        remaining -= got;
        chunk = std::min(remaining, kDigestChunk);
    }
    device.close();
    return QString::fromLatin1(hash.result().toHex());
}

QString FileMd5(const QString& path) {
    QFile file(path);
    return DeviceMd5(file);
}

bool FileMd5Equals(const QString& path, const QString& expected_md5) {
    if (!EntryExists(path)) {
        return false;
    }
    return FileMd5(path) == expected_md5;
}

QString AddSuffix(const QString& path, const QString& suffix) {
    if (path.isEmpty() || suffix.isEmpty()) {
        return path;
    }
    const QString tail = QLatin1Char('.') + suffix;
    if (path.endsWith(tail, Qt::CaseInsensitive)) {
        return path;
    }
    return path + tail;
}

QString AbsolutePath(const QString& path) {
    return QFileInfo(path).absolutePath();
}

QString ParentDir(const QString& path) {
    return AbsolutePath(AbsolutePath(path));
}

QString FileBaseName(const QString& path) {
    // completeBaseName keeps everything before the last dot.
    return QFileInfo(path).completeBaseName();
}

QString Suffix(const QString& path) {
    return QFileInfo(path).suffix();
}

QString DotSuffix(const QString& text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.mid(dot);
}

QString StemFromPath(const QString& text) {
    if (!HasNameAfterSlash(text)) {
        return text;
    }
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < slash) {
        return text.mid(slash + 1);
    }
    return text.mid(slash + 1, dot - slash - 1);
}

QString NameBeforeDot(const QString& text) {
    if (!HasNameAfterSlash(text)) {
        return text;
    }
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // The count is the dot's position in the whole text, not its distance from
    // the slash; callers (the updater) rely on getting the full file name back.
    if (dot < 0) {
        return text.mid(slash + 1);
    }
    return text.mid(slash + 1, dot);
}

QString FileNameFromPath(const QString& text) {
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ToNativeSeparators(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool MoveToTrash(const QString& path) {
    if (!EntryExists(path)) {
        return false;
    }
    return QFile::moveToTrash(path);
}

bool ReplaceFile(const QString& source, const QString& target, bool overwrite) {
    if (overwrite && EntryExists(target)) {
        // Only a file is ever replaced; a folder in the way makes the rename fail.
        if (!QFile::remove(target)) {
            return false;
        }
    }
    return QFile::rename(source, target);
}

bool CommitWhole(QSaveFile& file) {
    // An uncommitted file is removed with `file`.
    return file.flush() && file.commit();
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && CommitWhole(file);
}

}  // namespace quorvel::FileUtil
