#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include "standin_reply.h"

namespace quorvel::standin {

inline constexpr char kStandinChatterId[] = "standin-chatter";
inline constexpr char kStandinChatterName[] = "小替";

// The account's chat characters as the account reply lists them: one chatter
// whose avatar picture is served from `host` (scheme and authority).
QJsonArray StandinChatters(const QString& host);

// True when `path` is the chatter's avatar (/singer-files/<md5>.png); `reply` is
// then the picture.
bool ChatterFile(const QByteArray& path, StandinReply* reply);

}  // namespace quorvel::standin
