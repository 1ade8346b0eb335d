#include "works/project/audio_relinker.h"

#include "util/file_util.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

// Fewer names than this in the project's folder (the project file included).
constexpr int kMaxSearchedEntries = 5;

bool LooksLikeAudio(const QString& name) {
    static const char* const kAudioMarks[] = {".wav", ".mp3", ".flac", ".ape", ".m4a", ".ogg", ".mp4", ".mp2"};
    for (const char* mark : kAudioMarks) {
        if (name.contains(QLatin1String(mark))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString AudioRelinker::Relink(const QString& stored_path, const QString& project_path) {
    const QDir folder(QFileInfo(project_path).path());
    const QStringList names = folder.entryList(QDir::Files, QDir::Unsorted);
    if (names.size() >= kMaxSearchedEntries) {
        return stored_path;
    }
    // A project saved on another machine may name its audio with that system's
    // separators: the name is what follows the last separator of either kind.
    const qsizetype cut =
        std::max(stored_path.lastIndexOf(QLatin1Char('/')), stored_path.lastIndexOf(QLatin1Char('\\')));
    const QString digest = QFileInfo(stored_path.mid(cut + 1)).baseName();
    QString found = stored_path;
    for (const QString& name : names) {
        if (!LooksLikeAudio(name)) {
            continue;
        }
        const QString candidate = folder.absoluteFilePath(name);
        if (FileUtil::FileMd5(candidate) == digest) {
            found = candidate;
        }
    }
    return found;
}

}  // namespace quorvel
