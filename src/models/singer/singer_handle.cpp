/*
 * Turns the account's singer list into registry entries and requests their pictures.
 * LoadSingerByUserJsonData parses each element, skips registered ids, marks collected singers and
 * calls PrepareImages before handing the singer to the registry. Downloads are asked for through
 * the provider bus, and the outcome comes back to the two slots, which choose a signal or a log
 * line by download type. The singer id travels along as the request's tag and is what the ready
 * signals pass to the views.
 */
#include "models/singer/singer_handle.h"

#include <QFile>
#include <QJsonObject>
#include <QStringList>

#include "models/log/log_line.h"
#include "models/log/mask_secret.h"
#include "models/provider/model_provider.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_json.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

const char* BoolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

SingerHandle::SingerHandle() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepDownloadFailByNet, this, &SingerHandle::SlDownloadSingerAvatarFail);
    connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this, &SingerHandle::SlDownloadSingerAvatarSuccess);
}

void SingerHandle::LoadSingerByUserJsonData(const QJsonArray& singers) {
    const QStringList collected =
        Singleton<ModelProvider>::Instance()->GetStringListSetting("singer", "singer_collect");
    SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
    for (const QJsonValue& element : singers) {
        std::shared_ptr<AISinger> singer;
        // Parsing is tested first because the pointer starts out null, and an id can be read only
        // after a successful parse. A singer already registered keeps its entry, and its pictures
        // are not requested again.
        if (!ParseSingerJson(singer, element.toObject()) || registry->Contains(singer->id())) {
            continue;
        }
        QV_DEBUG(LOG_CAT_SINGER) << "singer center add name : " << singer->name() << " id: " << singer->id()
                                 << " font: " << singer->font() << " rap: " << BoolText(singer->is_rap())
                                 << " singing: " << BoolText(singer->is_singing())
                                 << " sample: " << StripUrlQueries(singer->sample_audio_url());
        if (collected.contains(singer->id())) {
            // Set before the singer enters the registry, so whoever finds it there sees the mark
            // already.
            singer->set_is_collected(true);
        }
        PrepareImages(*singer);
        // Another account reply may have registered the id meanwhile.
        registry->AppendSingerIfNew(singer);
    }
    // The flag goes up before the signal, so a receiver that asks singers_loaded() gets true. An
    // empty list, or one whose elements were all skipped, counts as loaded too.
    singers_loaded_.store(true);
    emit SnSingersLoaded();
}

void SingerHandle::PrepareImages(const AISinger& singer) {
    // For the track image and the background the image id is also the MD5 expected of the file,
    // which lets RequestCheckedImage tell a complete copy from a damaged one. The half-body image
    // comes without such an id here, so its mere presence decides.
    if (!singer.track_image_url().isEmpty()) {
        RequestCheckedImage(singer.track_image_url(), singer.TrackImagePath(), singer.track_image_id(),
                            NetworkProvider::kDownloadSingerAvatar, singer.id());
    }
    if (singer.metadata() != nullptr && !singer.metadata()->track_background().isEmpty()) {
        RequestCheckedImage(singer.metadata()->track_background(), singer.BackgroundImagePath(),
                            singer.metadata()->track_background_id(), NetworkProvider::kDownloadSingerBackground,
                            singer.id());
    }
    // The half-body image is fetched once and kept whatever its content.
    const QString original = singer.OriginalImagePath();
    if (!singer.track_image_original().isEmpty() && !original.isEmpty() && !QFile::exists(original)) {
        RequestDownload(singer.track_image_original(), original, NetworkProvider::kDownloadSingerHalfLength,
                        singer.id());
    }
}

void SingerHandle::RequestCheckedImage(const QString& url, const QString& path, const QString& image_id,
                                       NetworkProvider::DOWNLOAD_TYPE type, const QString& singer_id) {
    if (path.isEmpty()) {
        QV_WARNING(LOG_CAT_SINGER) << "singer image id is no file name, skipped: " << singer_id;
        return;
    }
    if (FileUtil::FileMd5Equals(path, image_id)) {
        return;
    }
    if (QFile::exists(path)) {
        // Removed before the request goes out, so no view picks up the bad copy while the download
        // runs or after it has failed.
        QFile::remove(path);
    }
    RequestDownload(url, path, type, singer_id);
}

void SingerHandle::RequestDownload(const QString& url, const QString& path, NetworkProvider::DOWNLOAD_TYPE type,
                                   const QString& tag) {
    // Nothing is returned: the result arrives through SlDownloadSingerAvatarSuccess or
    // SlDownloadSingerAvatarFail, where type names the picture and tag the singer.
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url, path, type, tag);
}

void SingerHandle::SlDownloadSingerAvatarSuccess(QString url, QString file, NetworkProvider::DOWNLOAD_TYPE type,
                                                 QString hash_id) {
    Q_UNUSED(url);
    Q_UNUSED(file);
    switch (type) {
        case NetworkProvider::kDownloadSingerAvatar:
            emit SnPreparedSingerAvatarSuccess(hash_id);
            break;
        case NetworkProvider::kDownloadSingerBackground:
            emit SnPreparedSingerTrackBgSuccess(hash_id);
            break;
        case NetworkProvider::kDownloadSingerHalfLength:
            emit SnPreparedSingerTrackOriginalSuccess(hash_id);
            break;
        // The bus signal is not limited to requests made here, so other download types are passed
        // over in silence.
        default:
            break;
    }
}

void SingerHandle::SlDownloadSingerAvatarFail(QString url, QString err_msg, NetworkProvider::DOWNLOAD_TYPE type,
                                              QString hash_id) {
    Q_UNUSED(url);
    Q_UNUSED(hash_id);
    // A failure is only logged: no signal tells the views, and nothing here asks for the picture
    // again.
    switch (type) {
        case NetworkProvider::kDownloadSingerAvatar:
            QV_WARNING(LOG_CAT_NETWORK) << "下载歌手头像失败：" << err_msg;
            break;
        case NetworkProvider::kDownloadSingerBackground:
            QV_WARNING(LOG_CAT_NETWORK) << "下载歌手背景失败：" << err_msg;
            break;
        case NetworkProvider::kDownloadSingerHalfLength:
            QV_WARNING(LOG_CAT_NETWORK) << "下载歌手半身图失败：" << err_msg;
            break;
        default:
            break;
    }
}

}  // namespace quorvel
