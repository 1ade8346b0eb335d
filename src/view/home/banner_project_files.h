#pragma once

#include <QString>

namespace quorvel::BannerProjectFiles {

// The banner's project files, named after an event's `qvp_name` inside the
// banner project folder. The name is server text: each path is empty unless the
// name is a plain file name, so nothing is written, opened or deleted elsewhere.
QString ZipPath(const QString& qvp_name);
QString ProjectPath(const QString& qvp_name);

// Bounds of one unpacked package.
inline constexpr int kMaxEntries = 2000;
inline constexpr qint64 kMaxBytes = 1024LL * 1024 * 1024;

// Unpacks the package into the banner project folder when its MD5 is the
// announced one; a package with another MD5 is deleted. True when it was unpacked.
bool Unpack(const QString& zip_path, const QString& expected_md5);

}  // namespace quorvel::BannerProjectFiles
