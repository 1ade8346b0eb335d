#include "view/dialog/installer_check.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "models/log/log_line.h"
#include "models/network/app_update_info.h"
#include "util/contained_path.h"
#include "util/file_util.h"
#include "view/common/dialog_seams.h"

static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace quorvel::InstallerCheck {

namespace {
constexpr qint64 kReadChunk = 1 << 20;
// What the hand-over script runs on the package.
constexpr char kOpener[] = "xdg-open";
}

QString FileName(const QString& url) {
    // The segment is cut from the encoded path before decoding, so an encoded
    // "/" stays inside the name, where ContainedFilePath refuses it.
    const QString segment = FileUtil::FileNameFromPath(QUrl(url).path(QUrl::FullyEncoded));
    const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
    // Only a plain name is a name: ContainedFilePath refuses the rest.
    return ContainedFilePath(QStringLiteral("."), name).isEmpty() ? QString() : name;
}

bool Matches(const QString& path, const QString& md5, const QString& sha256) {
    if (md5.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QCryptographicHash md5_hash(QCryptographicHash::Md5);
    QCryptographicHash sha_hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kReadChunk);
        if (chunk.isEmpty()) {
            return false;
        }
        md5_hash.addData(chunk);
        sha_hash.addData(chunk);
    }
    if (QString::fromLatin1(md5_hash.result().toHex()).compare(md5, Qt::CaseInsensitive) != 0) {
        return false;
    }
    return sha256.isEmpty() || QString::fromLatin1(sha_hash.result().toHex()).compare(sha256, Qt::CaseInsensitive) == 0;
}

void MatchesOffThread(QObject* owner, const QString& path, const AppVersionInfo& release,
                      std::function<void(bool matches)> done) {
    auto* watcher = new QFutureWatcher<bool>(owner);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, owner, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(Matches, path, release.md5, release.sha256));
}

bool StartInstaller(const QString& dir, const QString& file_name) {
    // The script hands the package to the desktop's opener once the editor has
    // ended; without one on PATH it could only fail then, unseen.
    if (QStandardPaths::findExecutable(QString::fromLatin1(kOpener)).isEmpty()) {
        QV_WARNING(LOG_CAT_APP) << "installer hand-over: no " << kOpener << " on PATH";
        return false;
    }
    InitShellResources();
    QFile script(QStringLiteral(":/shell/update_linux_shell"));
    if (!script.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The script text goes to sh as it is: no copy in the update folder that
    // anything else could have rewritten.
    const QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(script.readAll()),
                                QStringLiteral("update_linux_shell"),
                                QString::number(QCoreApplication::applicationPid()), dir, file_name};
    const auto& start = DialogSeams::Get().start_detached;
    const bool started = start && start(QStringLiteral("sh"), arguments);
    QV_DEBUG(LOG_CAT_APP) << "installer hand-over " << (started ? "started: " : "failed: ") << file_name;
    return started;
}

}  // namespace quorvel::InstallerCheck
