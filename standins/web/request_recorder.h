#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>

#include "http_message.h"

namespace quorvel::standin {

// Appends one JSON line per request: method, path, query, raw headers (name and
// value pairs in arrival order), body, and what the route adds (the decoded
// open-API form and whether its signature verified).
class RequestRecorder {
public:
    bool Open(const QString& path);
    void Record(const HttpMessage& request, const QJsonObject& extra);

private:
    QFile file_;
};

}  // namespace quorvel::standin
