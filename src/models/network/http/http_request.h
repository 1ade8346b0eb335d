#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "models/network/http/http_limits.h"

namespace quorvel {

// What one request came back with. `status` is the HTTP status (0 when no
// response arrived, as after a time-out); `error` is the transport's error text
// with the request address redacted, empty on success.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QString error;
    int network_error = 0;  // QNetworkReply::NetworkError, 0 on success
    bool timed_out = false;  // the request's deadline ended it
    bool too_large = false;  // the reply passed max_reply_bytes and was cut off
};

// One part of a multipart body: a file streamed from disk, or a text.
struct MultipartPart {
    QString file_path;  // set for a file part
    QByteArray text;
};

// One HTTP request as the client executes it: built with the setters, then handed
// to HttpClient::Execute. Exactly one of the two handlers runs, later, on the
// client's thread.
class HttpRequest {
public:
    using Handler = std::function<void(const HttpResult&)>;

    enum class Method { kGet, kPost };

    HttpRequest(Method method, const QString& url);

    // A hard deadline for the whole request; HttpLimits::kCallTimeoutMs unless set.
    HttpRequest& SetTimeout(int milliseconds);
    // A reply body (success or failure) longer than this fails the request with
    // the limit in its error text; HttpLimits::kMaxReplyBytes unless set.
    HttpRequest& SetMaxReplyBytes(qint64 bytes);
    // Each entry becomes a raw header, its value as text.
    HttpRequest& SetHeaders(const QVariantMap& headers);
    // Entries in key order, every value form-encoded (percent escapes already
    // present stay escapes).
    HttpRequest& SetFormBody(const QVariantMap& fields);
    // The object in indented form.
    HttpRequest& SetJsonBody(const QJsonObject& object);
    // "multipart/form-data;boundary=…" with the parts in name order; a file part
    // is streamed from disk (sent empty when it does not open).
    HttpRequest& AddMultipartFile(const QString& name, const QString& file_path);
    HttpRequest& AddMultipartText(const QString& name, const QByteArray& text);
    HttpRequest& OnUploadProgress(std::function<void(qint64 sent, qint64 total)> handler);
    HttpRequest& OnSuccess(Handler handler);
    HttpRequest& OnFailure(Handler handler);

    Method method() const { return method_; }
    const QString& url() const { return url_; }
    int timeout_ms() const { return timeout_ms_; }
    qint64 max_reply_bytes() const { return max_reply_bytes_; }
    const QVariantMap& headers() const { return headers_; }
    const QByteArray& body() const { return body_; }
    const QByteArray& content_type() const { return content_type_; }
    const QMap<QString, MultipartPart>& multipart() const { return multipart_; }
    const std::function<void(qint64, qint64)>& on_upload_progress() const { return on_upload_progress_; }
    const Handler& on_success() const { return on_success_; }
    const Handler& on_failure() const { return on_failure_; }

private:
    Method method_;
    QString url_;
    int timeout_ms_ = HttpLimits::kCallTimeoutMs;
    qint64 max_reply_bytes_ = HttpLimits::kMaxReplyBytes;
    QVariantMap headers_;
    QByteArray body_;
    QByteArray content_type_;
    QMap<QString, MultipartPart> multipart_;
    std::function<void(qint64, qint64)> on_upload_progress_;
    Handler on_success_;
    Handler on_failure_;
};

}  // namespace quorvel
