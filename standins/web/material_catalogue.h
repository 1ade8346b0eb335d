#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "standin_reply.h"

namespace quorvel::standin {

// The material library's list as /union/sounds answers it, with the files
// served from `host` (scheme and authority) under /materials/: two short
// accompaniments (an MP3 and a WAV) and a rhythm pattern whose file is a
// Standard MIDI File with a WAV audition, each with its real MD5, size and
// duration.
QJsonObject MaterialSounds(const QString& host);

// True when `path` lies under /materials/; `reply` is then the file or a 404.
bool MaterialFile(const QByteArray& path, StandinReply* reply);

}  // namespace quorvel::standin
