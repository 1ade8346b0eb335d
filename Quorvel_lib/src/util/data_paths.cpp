/*
 * Builds folder paths below one root and copies imported audio there. The named accessors go
 * through Folder and SubDir to Root; nothing is cached, so a folder deleted while the program runs
 * is made again at the next call. CopyToWorkAudio names a copy after the digest of its content,
 * which makes the name itself the test for an earlier import. Only when that name is free does
 * CopyCompletely fill a temporary file and rename it.
 */
#include "util/data_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "util/file_util.h"

namespace quorvel::DataPaths {

namespace {

QString Join(const QString& dir, const QString& name) {
    return dir + QLatin1Char('/') + name;
}

QString Folder(const char* name) {
    return SubDir(QString::fromLatin1(name));
}

// exists() follows links and is false for a dangling one, so the link itself is tested too;
// otherwise a name already taken would look free.
bool EntryExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Streams the source into a temporary file beside the target and renames it into
// place, so a half-written copy never carries the final name.
bool CopyCompletely(const QString& source_path, const QString& target) {
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Until the rename succeeds auto-remove stays on, so every failing return below also deletes
    // the unfinished file.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX.part"));
    if (!temp.open()) {
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        if (temp.write(buffer, got) != got) {
            return false;
        }
    }
    // Writes are buffered, so a full disk may show only here; it has to be noticed before the file
    // gets its final name.
    if (!temp.flush()) {
        return false;
    }
    // The rename never replaces: when another import put the same content there
    // meanwhile, that copy serves.
    if (temp.rename(target)) {
        temp.setAutoRemove(false);  // the file now carries the final name
        return true;
    }
    return QFileInfo(target).isFile();
}

}  // namespace

QString Root() {
    const QString program_dir = QCoreApplication::applicationDirPath();
    if (EntryExists(Join(program_dir, QStringLiteral("portable")))) {
        return program_dir;
    }
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(root);
    return root;
}

QString SubDir(const QString& name) {
    const QString dir = Join(Root(), name);
    FileUtil::EnsureDir(dir);
    return dir;
}

QString AiTagDir() { return Folder("ai_tag"); }
QString AppUpdateDir() { return Folder("app_update"); }
QString AutoBackupDir() { return Folder("auto_backup"); }
QString BannerProjectDir() { return Folder("banner_project"); }
QString ConfigDir() { return Folder("Config"); }
QString DbDir() { return Folder("db"); }
QString HeadImgDir() { return Folder("HeadImg"); }
QString LogFileDir() { return Folder("log_file"); }
QString MaterialAuditionDir() { return Folder("material_audition"); }
QString MaterialBeatDir() { return Folder("material_beat"); }
QString MaterialBgmDir() { return Folder("material_bgm"); }
QString TaskFileDir() { return Folder("task_file"); }
QString TemplateProjectsDir() { return Folder("template_projects"); }
QString VstFileDir() { return Folder("vst_file"); }

QString DesktopDir() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString CopyToWorkAudio(const QString& path) {
    if (!EntryExists(path)) {
        return path;
    }
    const QString digest = FileUtil::FileMd5(path);
    if (digest.isEmpty()) {
        return QString();  // unreadable source: no copy can be made
    }
    // Only the last suffix is kept, in its own letter case: song.take2.WAV becomes <md5>.WAV. The
    // same content imported as .mp3 and as .wav therefore gets two copies.
    const QString target =
        Join(Folder("work_audio"), digest + QLatin1Char('.') + QFileInfo(path).suffix());
    if (EntryExists(target)) {
        return target;
    }
    return CopyCompletely(path, target) ? target : QString();
}

}  // namespace quorvel::DataPaths
