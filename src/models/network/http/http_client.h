#pragma once

#include <QObject>

#include "models/network/http/http_request.h"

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

private:
    void Finish(QNetworkReply* reply, const HttpRequest& request, bool timed_out);
    void FailLater(const HttpRequest& request, const QString& error);

    QNetworkAccessManager* manager_;
};

}  // namespace quorvel
