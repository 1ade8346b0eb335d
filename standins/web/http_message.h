#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quorvel::standin {

// One HTTP/1.1 request as it came off the wire.
struct HttpMessage {
    QByteArray method;
    QByteArray target;  // path and query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;  // in arrival order, names as sent
    QByteArray body;

    QByteArray Path() const;
    QByteArray Query() const;
    // The first header of that name, compared without case.
    QByteArray Header(const QByteArray& name) const;
};

// Reads requests off a byte stream: Content-Length bodies only (what the editor
// sends). Bounded: a head over 64 KiB or a body over the limit is an error.
class HttpMessageParser {
public:
    enum class State { kNeedMore, kComplete, kError };

    explicit HttpMessageParser(qint64 max_body_bytes);

    State Feed(const QByteArray& bytes);
    // The request once Feed said kComplete; the parser then starts afresh.
    HttpMessage Take();

private:
    State ParseHead();

    qint64 max_body_bytes_;
    QByteArray buffer_;
    bool have_head_ = false;
    qint64 body_length_ = 0;
    HttpMessage message_;
};

}  // namespace quorvel::standin
