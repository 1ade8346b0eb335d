#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "models/network/network_provider.h"

namespace quorvel {

// The singers' voice samples as files in the data folder. The media player
// reaches the network on its own and trusts only the system's authorities, so a
// sample is fetched through the editor's own HTTP client (its trust, its size
// bound), played from disk and kept for the next time.
class SingerSampleCache : public QObject {
    Q_OBJECT
public:
    explicit SingerSampleCache(QObject* parent = nullptr);

    // Where the sample of `url` is kept: named by the address's digest, with its suffix.
    static QString LocalPath(const QUrl& url);

    // SnReady at once for a sample already kept, else after the fetch; SnFailed
    // when the fetch fails. Only the latest request is answered.
    void Fetch(const QUrl& url);
    // No answer for the request in flight.
    void Forget() { wanted_.clear(); }

signals:
    void SnReady(QUrl url, QString path);
    void SnFailed(QUrl url, QString message);

private:
    void OnDownloaded(QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void OnDownloadFailed(QString url, QString message, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);

    bool IsWanted(const QString& url) const;

    QUrl wanted_;  // the sample asked for last; empty once answered
};

}  // namespace quorvel
