#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include "models/network/http/http_limits.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class DownloadHandle;

// The bounds of one download. Passing either fails it and removes its part file.
struct DownloadLimits {
    qint64 max_bytes = -1;  // the whole file, resumed part included; -1: none
    int stall_ms = HttpLimits::kStallTimeoutMs;  // no byte for this long; 0: none
};

struct DownloadHandlers {
    std::function<void(qint64 received, qint64 total)> progress;
    std::function<void()> success;
    std::function<void(const QString& error)> failure;
};

// One download into a file, resumed where the server accepts byte ranges. The
// body goes into "<path>.part" and is renamed onto the path once complete, so a
// file at the path is never left half written. A part left by a failed or
// cancelled download is resumed by the next download to that path; without one,
// an existing file at the path is the starting point:
//   its size equals the announced size: finished at once, the file untouched;
//   it is larger: the whole body is fetched;
//   it is smaller: the rest is fetched with "Range: bytes=<size>-" and appended,
//   when the reply's Content-Range starts there (else the whole body, once).
// The file must end at the announced size.
// Without "Accept-Ranges: bytes" the whole body is fetched. Redirects are
// followed only to https on the same host: the TLS settings belong to the host.
// A download that passes its size limit or stalls fails and leaves no part file
// behind. Exactly one of success and failure runs, then the transfer deletes
// itself.
class DownloadTransfer : public QObject {
    Q_OBJECT
public:
    DownloadTransfer(QNetworkAccessManager* manager, QUrl url, QString path, DownloadHandlers handlers,
                     DownloadLimits limits, std::shared_ptr<DownloadHandle> handle, QObject* parent);
    ~DownloadTransfer() override;

    void Start();
    // Ends a running transfer with its failure; the part file stays.
    void Abort();

private:
    void Get(qint64 range_start);
    void OnRedirect(const QUrl& target);
    void OnHeaders();
    void OnData();
    void OnFinished();
    bool OpenPart(bool append);
    void DropReply();
    // A resumed reply that does not continue the part: the part goes and the whole
    // body is fetched, once; a second time the download fails.
    void RestartFromZero(const QString& reason);
    bool WithinLimit(qint64 bytes);
    void Succeed();
    // Ends with the failure; a part file that must not be resumed is removed.
    void Fail(const QString& error, bool discard_part = false);

    QNetworkAccessManager* manager_;
    QUrl url_;
    QString path_;
    QString part_path_;
    DownloadHandlers handlers_;
    DownloadLimits limits_;
    QTimer stall_timer_;
    std::shared_ptr<DownloadHandle> handle_;
    QNetworkReply* reply_ = nullptr;
    QFile part_;
    qint64 existing_size_ = -1;  // the starting point's size, -1 without one
    bool existing_is_part_ = false;
    bool ranged_ = false;  // the current reply answers a Range request
    qint64 offset_ = 0;    // bytes in the file before the current reply's body
    qint64 received_ = 0;  // bytes of the current reply's body written
    qint64 total_ = -1;
    bool restarted_ = false;
    bool ended_ = false;
};

}  // namespace quorvel
