#include "view/material/material_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include "models/network/material_data.h"
#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/file_util.h"

namespace quorvel::MaterialFiles {

namespace {

bool FitsFileName(QChar c) {
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() >= 0x20 && c.unicode() != 0x7f && !kRefused.contains(c);
}

QString PathSuffix(const QString& url) {
    const QString path = QUrl(url).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot);
}

struct Digest {
    qint64 size = -1;
    QDateTime modified;
    QString md5;
};

}  // namespace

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

bool FileIntact(const QString& path, const QString& md5) {
    static QHash<QString, Digest> digests;
    const QFileInfo info(path);
    if (path.isEmpty() || md5.isEmpty() || !info.isFile()) {
        return false;
    }
    Digest& digest = digests[info.absoluteFilePath()];
    if (digest.size != info.size() || digest.modified != info.lastModified()) {
        digest.size = info.size();
        digest.modified = info.lastModified();
        digest.md5 = FileUtil::FileMd5(path);
    }
    return digest.md5 == md5;
}

bool IsDownloaded(const MaterialData& material) {
    if (material.type == QLatin1String("beat")) {
        return FileIntact(MainFilePath(material), material.md5);
    }
    return FileIntact(AuditionFilePath(material), material.sample_md5) &&
           FileIntact(MainFilePath(material), material.md5);
}

}  // namespace quorvel::MaterialFiles
