/*
 * Turns a material's title, address and type into local file paths, and judges by MD5 whether the
 * files there are the expected ones. Paths come from a cleaned name joined to the folder for the
 * type through the contained-path helper. Digests sit in one process-wide cache behind a mutex,
 * because the GUI thread and pool threads both ask for them. CheckDownloaded looks at file stamps
 * and kept digests first, and moves to the pool only when a digest still has to be computed.
 */
#include "view/material/material_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "models/network/material_data.h"
#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/file_util.h"

namespace quorvel::MaterialFiles {

namespace {

// Control characters, DEL and the nine listed signs are refused. Both slashes are among them, so a
// title such as "a/b" cannot add a folder level.
bool FitsFileName(QChar c) {
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() >= 0x20 && c.unicode() != 0x7f && !kRefused.contains(c);
}

// Only the last dot of the last segment counts: "/x/song.tar.gz?k=1" gives ".gz".
QString PathSuffix(const QString& url) {
    const QString path = QUrl(url).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot);
}

// The size of -1 equals no real file's size, so a stamp that was never filled matches no kept one.
struct Stamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const Stamp& other) const { return size == other.size && modified == other.modified; }
};

// A file's digest as of its size and modification time: rows ask at every press.
class DigestCache {
public:
    // The digest when the file has not changed since it was read; null otherwise.
    QString Known(const QString& path, const Stamp& stamp) {
        // The lock covers the lookup and the copy of the digest, so the returned string stays
        // valid when another thread inserts.
        QMutexLocker lock(&mutex_);
        const auto found = digests_.constFind(path);
        return found != digests_.cend() && found->first == stamp ? found->second : QString();
    }
    void Keep(const QString& path, const Stamp& stamp, const QString& md5) {
        QMutexLocker lock(&mutex_);
        digests_.insert(path, {stamp, md5});
    }

private:
    QMutex mutex_;
    QHash<QString, QPair<Stamp, QString>> digests_;
};

// The static is built on first use, and the language makes that first use exclusive even when
// several threads arrive together.
DigestCache& Cache() {
    static DigestCache cache;
    return cache;
}

using Needed = QList<QPair<QString, QString>>;  // path, expected MD5

// AllIntact reads in this order and stops at the first mismatch, so a bad audition file spares
// reading the pattern file.
Needed NeededFiles(const MaterialData& material) {
    if (material.type == QLatin1String("beat")) {
        return {{MainFilePath(material), material.md5}};
    }
    return {{AuditionFilePath(material), material.sample_md5}, {MainFilePath(material), material.md5}};
}

// False when the file is missing or the names refuse; `stamp` then untouched.
bool StampOf(const QString& path, Stamp* stamp) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return false;
    }
    stamp->size = info.size();
    stamp->modified = info.lastModified();
    return true;
}

bool AllIntact(const Needed& files) {
    for (const auto& file : files) {
        if (!FileIntact(file.first, file.second)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The cleaning runs over title and suffix together and swaps characters one for one: "A/B?" with
// an address ending in "x.mp3" becomes "A_B_.mp3".
QString FileName(const QString& title, const QString& url) {
    QString name = title + PathSuffix(url);
    for (QChar& c : name) {
        if (!FitsFileName(c)) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

QString MainFilePath(const MaterialData& material) {
    const QString folder =
        material.type == QLatin1String("beat") ? DataPaths::MaterialBgmDir() : DataPaths::MaterialBeatDir();
    return ContainedFilePath(folder, FileName(material.title, material.url));
}

QString AuditionFilePath(const MaterialData& material) {
    return ContainedFilePath(DataPaths::MaterialAuditionDir(), FileName(material.title, material.sample_url));
}

QString PreviewFilePath(const MaterialData& material) {
    return material.type == QLatin1String("beat") ? MainFilePath(material) : AuditionFilePath(material);
}

// An empty expected digest counts as not intact, before the disk is touched.
bool FileIntact(const QString& path, const QString& md5) {
    Stamp stamp;
    if (md5.isEmpty() || !StampOf(path, &stamp)) {
        return false;
    }
    QString digest = Cache().Known(path, stamp);
    if (digest.isNull()) {
        digest = FileUtil::FileMd5(path);
        Stamp after;
        // A file that changed while it was read is read again next time.
        if (StampOf(path, &after) && after == stamp) {
            Cache().Keep(path, stamp, digest);
        }
    }
    return digest == md5;
}

bool IsDownloaded(const MaterialData& material) { return AllIntact(NeededFiles(material)); }

// `done` may run before this call returns or later from the event loop, so callers must cope with
// both.
void CheckDownloaded(const MaterialData& material, QObject* context, std::function<void(bool)> done) {
    const Needed files = NeededFiles(material);
    bool known = true;
    for (const auto& file : files) {
        Stamp stamp;
        if (file.second.isEmpty() || !StampOf(file.first, &stamp)) {
            done(false);  // missing: nothing to read
            return;
        }
        // The loop goes on after an unknown digest, so that a missing second file is still
        // answered at once.
        known = known && !Cache().Known(file.first, stamp).isNull();
    }
    if (known) {
        done(AllIntact(files));
        return;
    }
    // Hundreds of rows may hold large downloads: their first reading stays off
    // the GUI thread.
    (void)QtConcurrent::run([files, context, done = std::move(done)] {
        // The task works on its own copies of paths and digests and does not refer to the
        // material.
        const bool intact = AllIntact(files);
        QMetaObject::invokeMethod(context, [done, intact] { done(intact); }, Qt::QueuedConnection);
    });
}

}  // namespace quorvel::MaterialFiles
