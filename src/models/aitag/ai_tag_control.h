#pragma once

#include <QObject>
#include <QString>

#include "models/network/network_provider.h"

namespace quorvel {

// Chooses the AI-content tag clip placed before exported audio. The update check
// tells it where the current clip lives and its MD5; a verified copy is kept in
// the tag folder under "<md5><suffix>", fetched again when missing or damaged,
// and the clip shipped with the program serves when there is no address or the
// download fails. Every request is answered with one SnTagPath. GUI thread only.
class AITagControl : public QObject {
    Q_OBJECT
public:
    static constexpr NetworkProvider::DOWNLOAD_TYPE kDownloadType = NetworkProvider::kDownloadAiTagAudio;

    AITagControl();

    void setTagUrl(const QString& url);
    void setTagMd5(const QString& md5);
    const QString& local_path() const { return local_path_; }

    void RequestTagAudio();

signals:
    void SnTagPath(QString tagPath);

public slots:
    void SlDownloadAiTagFail(QString url, QString err_msg, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                             QString hash_id);
    void SlDownloadAiTagSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type,
                                QString hash_id);

private:
    // Where the clip of the current address and MD5 is kept; empty when the MD5 is
    // not 32 hex digits or the address's suffix is not an audio suffix we export
    // with, so server text never picks a file name of its own.
    QString NetClipPath() const;
    bool IsReplyForCurrentClip(NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id) const;

    QString tag_url_;
    QString tag_md5_;
    QString local_path_;
};

}  // namespace quorvel
