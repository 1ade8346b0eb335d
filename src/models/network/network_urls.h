#pragma once

#include <QString>

namespace quorvel {

// Addresses on the product API, built from its configured base URL.
QString UnionLoginUrl();   // + the music-service access token
QString UnionSoundsUrl();
QString UtilsUrl();
// The product API base URL followed by `path`.
QString ProductApiUrl(const QString& path);

}  // namespace quorvel
