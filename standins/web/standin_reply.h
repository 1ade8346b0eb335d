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
    // Hostile servers:
    qint64 body_bytes = 0;     // a body of this many 'x' in place of `body`
    bool endless = false;      // a body without a length that never ends
    qint64 stall_after = -1;   // send this many bytes of the body, then nothing, the connection open
    qint64 range_shift = 0;    // answer "Range: bytes=N-" from N + shift, as the Content-Range says
    QByteArray redirect_host;  // 302 to the same port, path and query on this host
    int zip_entries = 0;       // with zip_entry_bytes: a zip package of zero-filled entries
    qint64 zip_entry_bytes = 0;
};

}  // namespace quorvel::standin
