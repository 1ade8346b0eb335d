/*
 * Sends requests and file downloads over https through one network access manager and answers
 * through the callers' handlers. A request goes from Execute, which builds it and arms its
 * deadline and size limit, to Finish, which picks the success or the failure handler. Downloads
 * are queued by target path: the first transfer in a queue runs, and its end starts the next. An
 * address that is not https is refused from the event loop, so its handler runs after the call has
 * returned.
 */
#include "models/network/http/http_client.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>

#include "models/log/mask_secret.h"
#include "models/network/http/http_limits.h"
#include "models/network/http/tls_policy.h"

namespace quorvel {

namespace {

// The transport's text, or the error code's name when it gives none. Network
// error strings usually quote the address, whose path may hold a token.
QString ErrorText(const QNetworkReply& reply, const QString& request_url) {
    QString text = reply.errorString();
    if (text.isEmpty()) {
        text = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error()));
    }
    // One address can be spelled differently in the text, say with a blank or with "%20", so each
    // form is masked. An empty form is skipped because it would match between all characters.
    for (const QString& form : {request_url, reply.url().toString(), reply.url().toString(QUrl::FullyEncoded)}) {
        if (!form.isEmpty()) {
            text.replace(form, RedactUrl(form));
        }
    }
    return text;
}

bool IsHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString NotHttps(const QString& url) {
    return QStringLiteral("only https addresses are fetched: ") + RedactUrl(url);
}

}  // namespace

HttpClient::HttpClient() : manager_(new QNetworkAccessManager(this)) {}

// Transfers go before the manager they were given, and the manager goes here rather than in
// QObject's later clean-up of children.
HttpClient::~HttpClient() {
    // Replies still running die with the manager; their handlers must not run.
    qDeleteAll(findChildren<DownloadTransfer*>(Qt::FindDirectChildrenOnly));
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
        reply->disconnect(this);
    }
    delete manager_;
}

std::shared_ptr<DownloadHandle> HttpClient::Download(const QString& url, const QString& path,
                                                     DownloadHandlers handlers, DownloadLimits limits,
                                                     ExistingFile existing) {
    auto handle = std::make_shared<DownloadHandle>();
    // Strict parsing makes a malformed address invalid, and so refused, where the tolerant mode
    // would repair it.
    const QUrl address(url, QUrl::StrictMode);
    if (!IsHttps(address)) {
        QTimer::singleShot(0, this, [handlers, url] {
            if (handlers.failure) {
                handlers.failure(NotHttps(url));
            }
        });
        return handle;
    }
    // The absolute path lets a relative and an absolute spelling of the same file share one queue.
    const QString key = QFileInfo(path).absoluteFilePath();
    QList<DownloadTransfer*>& queue = downloads_[key];
    for (DownloadTransfer* running : queue) {
        // Joins a waiting transfer as well as a running one. Only the handlers and the handle are
        // passed on: the limits and the existing-file rule stay those of the request that created
        // the transfer.
        if (running->url() == address) {
            running->Join(std::move(handlers), handle);
            return handle;
        }
    }
    auto* transfer = new DownloadTransfer(manager_, address, path, std::move(handlers), limits, existing, handle, this);
    // Connected before the start, so that an end during Start is heard too.
    connect(transfer, &DownloadTransfer::SnEnded, this, [this, key, transfer] { OnDownloadEnded(key, transfer); });
    queue.append(transfer);
    // Alone in the queue means nobody else is using the path. A second address for the same path
    // waits here until OnDownloadEnded starts it.
    if (queue.size() == 1) {
        transfer->Start();
    }
    return handle;
}

// The transfer that ended need not be the running one. With A running and B waiting, a cancelled B
// is just taken out, and the started() test keeps A from being started twice; when A ends first, B
// is started.
void HttpClient::OnDownloadEnded(const QString& key, DownloadTransfer* transfer) {
    const auto found = downloads_.find(key);
    if (found == downloads_.end()) {
        return;
    }
    found->removeOne(transfer);
    if (found->isEmpty()) {
        downloads_.erase(found);
    } else if (!found->first()->started()) {
        found->first()->Start();
    }
}

// The result has no parent yet, so the caller must give it an owner. `content_type` is filled with
// the same boundary the parts are separated by.
QHttpMultiPart* HttpClient::BuildMultipart(const HttpRequest& request, QByteArray& content_type) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Id128 is 32 hex digits without braces or dashes, so the boundary has 11 + 32 = 43
    // characters, within the 70 that multipart allows.
    const QByteArray boundary = "----quorvel" + QUuid::createUuid().toByteArray(QUuid::Id128);
    multipart->setBoundary(boundary);
    content_type = "multipart/form-data;boundary=" + boundary;
    for (auto it = request.multipart().constBegin(); it != request.multipart().constEnd(); ++it) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + it.key().toUtf8() + '"';
        if (!it.value().file_path.isEmpty()) {
            // A quote would end the header's value early.
            const QByteArray name = QFileInfo(it.value().file_path).fileName().toUtf8().replace('"', "%22");
            disposition += ";filename=\"" + name + '"';
            // Owned by the multipart because the file is read while the request is being sent,
            // after this function has returned.
            auto* file = new QFile(it.value().file_path, multipart);
            if (file->open(QIODevice::ReadOnly)) {
                part.setBodyDevice(file);
            }
        } else {
            part.setBody(it.value().text);
        }
        part.setRawHeader("Content-Disposition", disposition);
        multipart->append(part);
    }
    return multipart;
}

void HttpClient::Execute(const HttpRequest& request) {
    const QUrl url(request.url(), QUrl::StrictMode);
    if (!IsHttps(url)) {
        FailLater(request, NotHttps(request.url()));
        return;
    }
    QNetworkRequest wire(url);
    wire.setSslConfiguration(TlsPolicy::ForHost(url.host()));
    // Redirects are not followed: the TLS settings above were chosen for this host alone.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (auto it = request.headers().constBegin(); it != request.headers().constEnd(); ++it) {
        wire.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    }
    QNetworkReply* reply = nullptr;
    if (!request.multipart().isEmpty()) {
        QByteArray content_type;
        QHttpMultiPart* multipart = BuildMultipart(request, content_type);
        // Set after the raw headers, so it replaces a Content-Type among them; without the
        // boundary the server could not split the parts.
        wire.setHeader(QNetworkRequest::ContentTypeHeader, content_type);
        reply = manager_->post(wire, multipart);
        // post() does not take ownership, and the multipart must live as long as the upload, so
        // the reply becomes its owner.
        multipart->setParent(reply);
    } else {
        if (!request.content_type().isEmpty()) {
            wire.setHeader(QNetworkRequest::ContentTypeHeader, request.content_type());
        }
        reply = request.method() == HttpRequest::Method::kGet ? manager_->get(wire)
                                                              : manager_->post(wire, request.body());
    }
    if (request.on_upload_progress()) {
        connect(reply, &QNetworkReply::uploadProgress, this, request.on_upload_progress());
    }
    // Shared by the lambdas below, which outlive this call. The reason is stored before abort(),
    // because abort() emits finished and Finish reads the reason there.
    auto end = std::make_shared<EarlyEnd>(EarlyEnd::kNone);
    const int timeout_ms = HttpLimits::Effective(request.timeout_ms());
    if (timeout_ms > 0) {
        // Covers the whole request: it is started once and not restarted by arriving data. As the
        // reply's child it goes with the reply.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [reply, end] {
            *end = EarlyEnd::kTimedOut;
            reply->abort();
        });
        deadline->start(timeout_ms);
    }
    // The body is buffered by the reply until the end: stop it at the limit, as soon
    // as the announced length or the bytes received pass it.
    const qint64 max_bytes = request.max_reply_bytes();
    if (max_bytes >= 0) {
        // With a limit of 1000, an announced length of 5000 stops the reply at its headers;
        // without an announced length it stops once more than 1000 bytes are buffered. Exactly
        // 1000 pass. The kNone test keeps the first reason and prevents a second abort.
        const auto check = [reply, end, max_bytes] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (*end == EarlyEnd::kNone &&
                (reply->bytesAvailable() > max_bytes || (length.isValid() && length.toLongLong() > max_bytes))) {
                *end = EarlyEnd::kTooLarge;
                reply->abort();
            }
        };
        connect(reply, &QNetworkReply::metaDataChanged, reply, check);
        connect(reply, &QNetworkReply::readyRead, reply, check);
    }
    // The request is captured by copy, so the caller's object may be gone by the time the reply
    // ends.
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, end] { Finish(reply, request, *end); });
}

void HttpClient::Finish(QNetworkReply* reply, const HttpRequest& request, EarlyEnd end) {
    // Deferred, since this runs inside the reply's own signal.
    reply->deleteLater();
    HttpResult result;
    if (end != EarlyEnd::kNone) {
        // Whatever arrived before the deadline or the limit does not count.
        result.error = end == EarlyEnd::kTooLarge
                           ? QStringLiteral("reply larger than %1 bytes: ").arg(request.max_reply_bytes()) +
                                 RedactUrl(request.url())
                           : ErrorText(*reply, request.url());
        result.network_error = reply->error();
        result.timed_out = end == EarlyEnd::kTimedOut;
        result.too_large = end == EarlyEnd::kTooLarge;
        if (request.on_failure()) {
            request.on_failure()(result);
        }
        return;
    }
    // Gives 0 when no HTTP answer arrived.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // A failure from here still carries the status and the body, so the handler can read what the
    // server said. A redirect such as 302 without a transport error counts as success, and its
    // handler has to look at the status.
    if (reply->error() != QNetworkReply::NoError || result.status >= 400) {
        result.error = ErrorText(*reply, request.url());
        result.network_error = reply->error();
        if (request.on_failure()) {
            request.on_failure()(result);
        }
        return;
    }
    if (request.on_success()) {
        request.on_success()(result);
    }
}

void HttpClient::FailLater(const HttpRequest& request, const QString& error) {
    // Bound to this client: if it is destroyed before the event loop runs, the handler is not
    // called.
    QTimer::singleShot(0, this, [request, error] {
        HttpResult result;
        result.error = error;
        if (request.on_failure()) {
            request.on_failure()(result);
        }
    });
}

}  // namespace quorvel
