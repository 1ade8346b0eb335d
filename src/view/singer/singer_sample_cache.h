#pragma once

#include <QObject>
#include <QSet>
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
    // when the fetch fails or brings no audio. Only the latest request is
    // answered; a sample being fetched is not asked for a second time.
    void Fetch(const QUrl& url);
    // No answer for the request in flight (its fetch still fills the cache).
    void Forget() { wanted_.clear(); }
    // The kept sample of `url` would not play: it goes, and the next Fetch gets it anew.
    void Drop(const QUrl& url);
    // Whether the latest request still waits for its fetch.
    bool Fetching() const { return !wanted_.isEmpty() && fetching_.contains(Key(wanted_)); }
    // Whether the file holds audio the player can take, judged by its content (a
    // maintenance page is none) and, for a WAVE file, by its header (a data chunk
    // that is empty or cut short is none).
    static bool IsAudio(const QString& path);

signals:
    void SnReady(QUrl url, QString path);
    void SnFailed(QUrl url, QString message);

private:
    void OnDownloaded(QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void OnDownloadFailed(QString url, QString message, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);

    bool IsWanted(const QString& url) const;
    static QString Key(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

    QUrl wanted_;  // the sample asked for last; empty once answered
    QSet<QString> fetching_;  // addresses whose download runs
};

}  // namespace quorvel
