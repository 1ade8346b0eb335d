#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

#include "models/network/http/download_handle.h"
#include "models/network/http/download_transfer.h"
#include "models/network/http/http_request.h"

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

// The one HTTP client of the network thread, over one QNetworkAccessManager.
// Only https addresses are fetched; anything else fails through the failure
// handler without touching the network. Each request ends in exactly one handler
// call, on this object's thread, and none once the client is deleted.
class HttpClient : public QObject {
    Q_OBJECT
public:
    HttpClient();
    ~HttpClient() override;

    // Returns at once; the handlers run later.
    void Execute(const HttpRequest& request);
    // Streams `url` into the file at `path` (see DownloadTransfer). The handle
    // cancels it from any thread. One transfer per path at a time: a request for
    // a path being fetched from the same address joins that transfer; from
    // another address it waits for the running one to end.
    std::shared_ptr<DownloadHandle> Download(const QString& url, const QString& path, DownloadHandlers handlers,
                                             DownloadLimits limits = {},
                                             ExistingFile existing = ExistingFile::kReplace);

private:
    // Why a reply was aborted before its end, if it was.
    enum class EarlyEnd { kNone, kTimedOut, kTooLarge };

    void Finish(QNetworkReply* reply, const HttpRequest& request, EarlyEnd end);
    void FailLater(const HttpRequest& request, const QString& error);
    void OnDownloadEnded(const QString& key, DownloadTransfer* transfer);
    static QHttpMultiPart* BuildMultipart(const HttpRequest& request, QByteArray& content_type);

    QNetworkAccessManager* manager_;
    // By absolute target path: the running transfer first, then those waiting.
    QHash<QString, QList<DownloadTransfer*>> downloads_;
};

}  // namespace quorvel
