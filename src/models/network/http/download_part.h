#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

namespace quorvel {

// The file a download writes before its body is whole: "<target>.<digest>.part",
// the digest of the address and the target. Only a download of the same address
// to the same target ever finds it, so a part is continued only by the download
// it was made for, and a file of another origin beside the target (a user's
// "<target>.part") is never taken or removed. While held the file is locked, so a
// second editor never writes into it.
class DownloadPart {
public:
    DownloadPart(const QUrl& url, const QString& target);
    ~DownloadPart();
    DownloadPart(const DownloadPart&) = delete;
    DownloadPart& operator=(const DownloadPart&) = delete;

    static QString PathFor(const QUrl& url, const QString& target);

    const QString& path() const { return path_; }
    bool held() const { return file_.isOpen(); }
    // Takes the part an earlier download left, to write at its end: false when
    // there is none or another editor holds it.
    bool HoldLeftPart();
    // Creates the part; false when a file is there already.
    bool HoldNewPart();
    qint64 size() const { return file_.size(); }
    // Empties the held part.
    bool Restart();
    // False when the bytes did not land, or the part is no longer at its path.
    bool Write(const QByteArray& bytes);
    // Flushes and lets go of the part, which stays for the rename or a resume.
    bool Release();
    // Lets go of the held part and removes it; nothing when none is held.
    void Discard();
    QString errorString() const {
        return gone_ ? QStringLiteral("the part is gone from its folder") : file_.errorString();
    }

private:
    bool Hold(int flags);
    bool AtItsPath() const;

    QString path_;
    QFile file_;
    bool gone_ = false;
};

}  // namespace quorvel
