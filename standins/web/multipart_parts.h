#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "http_message.h"

namespace quorvel::standin {

// One part of a multipart/form-data body as sent.
struct MultipartPart {
    QString name;
    QString filename;
    bool has_filename = false;
    QByteArray head;     // the part's header lines, trimmed
    QByteArray content;  // the bytes between the head and the next boundary
};

// The parts of a multipart request in order; none when the body is not one or
// is cut short.
QList<MultipartPart> MultipartParts(const HttpMessage& request);

}  // namespace quorvel::standin
