#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace quorvel::standin {

// What the stand-in answers one request with, and how.
struct StandinReply {
    int status = 200;
    QByteArray content_type = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delay_ms = 0;     // wait this long before answering
    bool malformed = false;  // cut the body short, so it no longer parses
    bool drop = false;       // close the connection without an answer
    int chunk_bytes = 0;     // with chunk_delay_ms: send the body in chunks, slowly
    int chunk_delay_ms = 0;
};

}  // namespace quorvel::standin
