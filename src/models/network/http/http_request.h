#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace quorvel {

// What one request came back with. `status` is the HTTP status (0 when no
// response arrived, as after a time-out); `error` is the transport's error text
// with the request address redacted, empty on success.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QString error;
};

// One HTTP request as the client executes it: built with the setters, then handed
// to HttpClient::Execute. Exactly one of the two handlers runs, later, on the
// client's thread.
class HttpRequest {
public:
    using Handler = std::function<void(const HttpResult&)>;

    enum class Method { kGet, kPost };

    HttpRequest(Method method, const QString& url);

    // No time-out unless set: a time-out is a hard deadline for the whole request.
    HttpRequest& SetTimeout(int milliseconds);
    // Each entry becomes a raw header, its value as text.
    HttpRequest& SetHeaders(const QVariantMap& headers);
    // Entries in key order, every value form-encoded (percent escapes already
    // present stay escapes).
    HttpRequest& SetFormBody(const QVariantMap& fields);
    // The object in indented form.
    HttpRequest& SetJsonBody(const QJsonObject& object);
    HttpRequest& OnSuccess(Handler handler);
    HttpRequest& OnFailure(Handler handler);

    Method method() const { return method_; }
    const QString& url() const { return url_; }
    int timeout_ms() const { return timeout_ms_; }
    const QVariantMap& headers() const { return headers_; }
    const QByteArray& body() const { return body_; }
    const QByteArray& content_type() const { return content_type_; }
    const Handler& on_success() const { return on_success_; }
    const Handler& on_failure() const { return on_failure_; }

private:
    Method method_;
    QString url_;
    int timeout_ms_ = 0;
    QVariantMap headers_;
    QByteArray body_;
    QByteArray content_type_;
    Handler on_success_;
    Handler on_failure_;
};

}  // namespace quorvel
