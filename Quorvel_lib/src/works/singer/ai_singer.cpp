/*
 * Builds the paths of a singer's pictures: image ids go through one shared helper into the
 * head-image folder, while the default avatar is a Qt resource.
 */
#include "works/singer/ai_singer.h"

#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/file_util.h"

namespace quorvel {
namespace {

QString HeadImagePath(const QString& image_id) {
    if (image_id.isEmpty()) {
        return QString();
    }
    return ContainedFilePath(DataPaths::HeadImgDir(), FileUtil::AddSuffix(image_id, QStringLiteral("png")));
}

}  // namespace

QString AISinger::DefaultAvatarPath() {
    return QStringLiteral(":/img/singer/%1").arg(QStringLiteral("default_normal"));
}

QString AISinger::TrackImagePath() const {
    return HeadImagePath(track_image_id_);
}

QString AISinger::BackgroundImagePath() const {
    // The background id belongs to the metadata, which is null until it has been set.
    return metadata_ == nullptr ? QString() : HeadImagePath(metadata_->track_background_id());
}

QString AISinger::OriginalImagePath() const {
    return HeadImagePath(original_image_id_);
}

}  // namespace quorvel
