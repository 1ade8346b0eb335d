/*
 * Fills in a request value step by step: each setter stores its part and returns the same object,
 * so calls can be chained, and nothing is sent until a client gets the object. The body setters
 * encode at once, so later changes to the caller's map or object have no effect.
 */
#include "models/network/http/http_request.h"

#include <QJsonDocument>

#include "models/network/http/form_encoding.h"

namespace quorvel {

HttpRequest::HttpRequest(Method method, const QString& url) : method_(method), url_(url) {}

HttpRequest& HttpRequest::SetTimeout(int milliseconds) {
    timeout_ms_ = milliseconds;
    return *this;
}

HttpRequest& HttpRequest::SetMaxReplyBytes(qint64 bytes) {
    max_reply_bytes_ = bytes;
    return *this;
}

HttpRequest& HttpRequest::SetHeaders(const QVariantMap& headers) {
    headers_ = headers;
    return *this;
}

HttpRequest& HttpRequest::SetFormBody(const QVariantMap& fields) {
    // Body and content type change as a pair; a later SetJsonBody replaces both, so the last body
    // setter called wins.
    body_ = EncodeFormBody(fields);
    content_type_ = "application/x-www-form-urlencoded";
    return *this;
}

HttpRequest& HttpRequest::SetJsonBody(const QJsonObject& object) {
    body_ = QJsonDocument(object).toJson(QJsonDocument::Indented);
    content_type_ = "application/json";
    return *this;
}

HttpRequest& HttpRequest::AddMultipartFile(const QString& name, const QString& file_path) {
    // Parts are keyed by name: a second part under the same name, file or text, replaces the
    // first.
    multipart_.insert(name, MultipartPart{file_path, QByteArray()});
    return *this;
}

HttpRequest& HttpRequest::AddMultipartText(const QString& name, const QByteArray& text) {
    multipart_.insert(name, MultipartPart{QString(), text});
    return *this;
}

HttpRequest& HttpRequest::OnUploadProgress(std::function<void(qint64, qint64)> handler) {
    on_upload_progress_ = std::move(handler);
    return *this;
}

HttpRequest& HttpRequest::OnSuccess(Handler handler) {
    on_success_ = std::move(handler);
    return *this;
}

HttpRequest& HttpRequest::OnFailure(Handler handler) {
    on_failure_ = std::move(handler);
    return *this;
}

}  // namespace quorvel
