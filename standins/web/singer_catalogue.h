#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include "standin_reply.h"

namespace quorvel::standin {

// The singer a new rap track starts with.
inline constexpr char kDefaultRapSingerId[] = "fdf0e0c3-2b45-4dd3-b3c7-70fdfa55457f";

// The account's singers beyond the default one, with their files served from
// `host` (scheme and authority): four catalogue voices with tags, statuses,
// licences, genders, pictures, a sample and an artist page each, and the
// default rap singer (raps, does not sing, no tags).
QJsonArray CatalogueSingers(const QString& host);

// True when `path` belongs to the catalogue's files (/singer-files/…,
// /artist/…); `reply` is then the file or a 404.
bool CatalogueFile(const QByteArray& path, StandinReply* reply);

// A PNG of `width` × `height` RGBA pixels, row by row, 4 bytes each.
QByteArray EncodePng(int width, int height, const QByteArray& rgba);

}  // namespace quorvel::standin
