#pragma once

#include <QString>

namespace quorvel {

// Addresses on the product API, built from its configured base URL.
QString UnionLoginUrl();   // + the music-service access token
QString UnionSoundsUrl();
QString UtilsUrl();
// Where job uploads and status polls go: the user's job address when it is an
// https URL (every job call carries the user's bearer), else UtilsUrl.
QString JobServiceUrl();
// Whether `address` may take the job calls: an https URL with a host.
bool IsJobServiceAddress(const QString& address);
// The product API base URL followed by `path`.
QString ProductApiUrl(const QString& path);

}  // namespace quorvel
