/*
 * Maps a server-given name to paths in the banner project folder and unpacks a downloaded package
 * there. A refused name comes back as an empty path, so callers test for that before touching the
 * disk.
 */
#include "view/home/banner_project_files.h"

#include <QFile>

#include "models/log/log_line.h"
#include "models/resource/zip_extractor.h"
#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/file_util.h"

namespace quorvel::BannerProjectFiles {

QString ZipPath(const QString& qvp_name) {
    // The bare name is checked first: with ".zip" on the end, a name such as ".." could pass for a
    // plain file name.
    if (ContainedFilePath(DataPaths::BannerProjectDir(), qvp_name).isEmpty()) {
        return QString();
    }
    return ContainedFilePath(DataPaths::BannerProjectDir(), qvp_name + QStringLiteral(".zip"));
}

QString ProjectPath(const QString& qvp_name) {
    const QString folder = ContainedFilePath(DataPaths::BannerProjectDir(), qvp_name);
    if (folder.isEmpty()) {
        return QString();
    }
    // For the name `a` this is `a/a.qvp3`, so a package has to bring a folder of its own name.
    return ContainedFilePath(folder, qvp_name + QStringLiteral(".qvp3"));
}

bool Unpack(const QString& zip_path, const QString& expected_md5) {
    // An empty MD5 counts as a mismatch: the package is deleted unread.
    if (expected_md5.isEmpty() || !FileUtil::FileMd5Equals(zip_path, expected_md5)) {
        QV_DEBUG(LOG_CAT_APP) << "banner package refused, md5 differs: " << zip_path;
        QFile::remove(zip_path);
        return false;
    }
    const ZipExtractor::Result result =
        ZipExtractor::Extract(zip_path, DataPaths::BannerProjectDir(), kMaxBytes, kMaxEntries);
    if (!result.Complete()) {
        QV_DEBUG(LOG_CAT_APP) << "banner package not fully unpacked: " << zip_path << " refused "
                              << result.refused.size() << " size limit " << result.size_limit_hit << " entry limit "
                              << result.entry_limit_hit;
    }
    if (result.size_limit_hit || result.entry_limit_hit) {
        // Never worth another try: the package goes, so the banner fetches it anew
        // only if the server announces it again.
        QFile::remove(zip_path);
        return false;
    }
    // Refused entries alone don't fail the package: one extracted entry is enough.
    return result.opened && result.extracted > 0;
}

}  // namespace quorvel::BannerProjectFiles
