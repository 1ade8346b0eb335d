/*
 * Writes requests to a file as JSON lines; until Open succeeds, Record does nothing, so recording
 * is optional for the caller.
 */
#include "request_recorder.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel::standin {

namespace {
// Recorded bodies are for reading in tests, not for keeping uploads.
constexpr qsizetype kMaxRecordedBody = 256 * 1024;
}

bool RequestRecorder::Open(const QString& path) {
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

void RequestRecorder::Record(const HttpMessage& request, const QJsonObject& extra) {
    if (!file_.isOpen()) {
        return;
    }
    // An array of pairs keeps repeated headers and their order, which an object would lose.
    QJsonArray headers;
    for (const auto& header : request.headers) {
        headers.append(QJsonArray{QString::fromLatin1(header.first), QString::fromUtf8(header.second)});
    }
    // Starting from `extra` lets the request's own members win over equal names.
    QJsonObject line = extra;
    line.insert("method", QString::fromLatin1(request.method));
    line.insert("path", QString::fromUtf8(request.Path()));
    line.insert("query", QString::fromUtf8(request.Query()));
    line.insert("headers", headers);
    line.insert("body", QString::fromUtf8(request.body.left(kMaxRecordedBody)));
    // The full size, which shows when the body above was cut.
    line.insert("body_size", request.body.size());
    file_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // Lets a reader see the line while the server is still running.
    file_.flush();
}

}  // namespace quorvel::standin
