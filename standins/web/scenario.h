#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "standin_reply.h"

namespace quorvel::standin {

// Scripted replies per path, used up in order; a path whose script is used up
// (or that has none) gets the default route's reply. The file is a JSON object
// mapping a path prefix to a list of replies:
//   {"/union/login/": [{"status": 403}, {"delay_ms": 6000}],
//    "/openapi/music/basic/oauth2/login/anonymous": [{"body": "not json"}]}
// Reply members: status, body (object, array or text), body_base64 (any bytes),
// delay_ms, malformed, drop,
// and those of a hostile server: body_bytes, endless, stall_after, range_shift,
// redirect_host, chunk_bytes with chunk_delay_ms, zip_entries with
// zip_entry_bytes (see StandinReply).
// A key may name a method first ("POST /utils/") to script only that method.
// The longest matching prefix wins.
class Scenario {
public:
    // False with the reason in `error` when the file does not read.
    bool Load(const QString& path, QString& error);

    std::optional<StandinReply> Next(const QString& method, const QString& path);

private:
    QHash<QString, QList<StandinReply>> scripts_;
};

}  // namespace quorvel::standin
