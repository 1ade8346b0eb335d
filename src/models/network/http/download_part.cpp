/*
 * Keeps the bytes of an unfinished download in a locked file beside its target. A hold must
 * succeed first, since Restart and Write fail on a closed file. Release then closes the file and
 * leaves it on disk, while Discard deletes it.
 */
#include "models/network/http/download_part.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {
constexpr int kDigestChars = 16;
}  // namespace

DownloadPart::DownloadPart(const QUrl& url, const QString& target) : path_(PathFor(url, target)) {}

DownloadPart::~DownloadPart() {
    file_.close();
}

QString DownloadPart::PathFor(const QUrl& url, const QString& target) {
    // The newline keeps address and path apart, so two different pairs cannot join into the same
    // key.
    const QByteArray key = url.toEncoded() + '\n' + QFileInfo(target).absoluteFilePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(kDigestChars);
    return target + QLatin1Char('.') + QString::fromLatin1(digest) + QStringLiteral(".part");
}

bool DownloadPart::Hold(int flags) {
    gone_ = false;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);  // another editor writes it
        return false;
    }
    // From here file_ owns the descriptor, so closing it also drops the lock. Append puts each
    // write at the end, which continues a left part.
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool DownloadPart::HoldLeftPart() {
    // Without O_CREAT, a part that vanishes after the check makes the open fail instead of leaving
    // a new empty file.
    return held() || (QFileInfo(path_).isFile() && Hold(0));
}

bool DownloadPart::HoldNewPart() {
    return !held() && Hold(O_CREAT | O_EXCL);
}

bool DownloadPart::Restart() {
    return held() && file_.resize(0) && file_.seek(0);
}

bool DownloadPart::Write(const QByteArray& bytes) {
    if (file_.write(bytes) != bytes.size()) {
        return false;
    }
    // Writes into a part whose folder was removed or moved still succeed, into a
    // file nobody will find: the body would end in a rename that fails.
    if (!AtItsPath()) {
        gone_ = true;
        return false;
    }
    return true;
}

bool DownloadPart::AtItsPath() const {
    struct stat held {};
    struct stat named {};
    // Device and inode together identify a file, so another file under the same name also counts
    // as gone.
    return ::fstat(file_.handle(), &held) == 0 && ::stat(QFile::encodeName(path_).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool DownloadPart::Release() {
    if (!held()) {
        return false;
    }
    // QFile may still buffer written bytes, so a full disk can show only here; close() returns no
    // result.
    const bool flushed = file_.flush();
    file_.close();
    return flushed;
}

void DownloadPart::Discard() {
    if (held()) {
        // Removed while still locked: nobody takes it up in between.
        QFile::remove(path_);
        file_.close();
    }
}

}  // namespace quorvel
