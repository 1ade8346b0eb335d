/*
 * Answers a request for the tag clip with a file path, sent through SnTagPath. The address and MD5
 * have to be set before RequestTagAudio, which either answers at once, with the shipped clip or a
 * stored copy that passes its check, or asks the bus for a download. The reply comes back to one
 * of the two slots, which compare it with the MD5 held at that moment.
 */
#include "models/aitag/ai_tag_control.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "models/log/log_line.h"
#include "models/log/mask_secret.h"
#include "models/provider/model_provider.h"
#include "util/contained_path.h"
#include "util/data_paths.h"
#include "util/file_util.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

bool IsMd5Text(const QString& text) {
    static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return md5.match(text).hasMatch();
}

// The suffix of the address's path, so a signed address's query does not end up
// in the file name.
QString AudioSuffixOf(const QString& url) {
    const QUrl parsed(url);
    // An address ending in "/a/clip.mp3?sign=1" has the path "/a/clip.mp3" and so the suffix
    // ".mp3". Text without a usable path is examined as it stands.
    const QString path = parsed.isValid() && !parsed.path().isEmpty() ? parsed.path() : url;
    const QString suffix = FileUtil::DotSuffix(path);
    static const QStringList allowed = {QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".m4a"),
                                        QStringLiteral(".aac")};
    return allowed.contains(suffix, Qt::CaseInsensitive) ? suffix : QString();
}

}  // namespace

AITagControl::AITagControl()
    : local_path_(DataPaths::AiTagDir() + QDir::separator() + QStringLiteral("ai_tag_audio.mp3")) {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepDownloadFailByNet, this, &AITagControl::SlDownloadAiTagFail);
    connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this, &AITagControl::SlDownloadAiTagSuccess);
}

void AITagControl::setTagUrl(const QString& url) {
    // The query is left out of the log because a signed address carries its signature there.
    QV_DEBUG(LOG_CAT_APP) << "ai tag::setTagUrl: " << StripUrlQueries(url);
    tag_url_ = url;
}

void AITagControl::setTagMd5(const QString& md5) {
    QV_DEBUG(LOG_CAT_APP) << "ai tag::setTagMd5: " << md5;
    tag_md5_ = md5;
}

// Works from the address and MD5 held now, so the result changes as soon as either is set anew.
QString AITagControl::NetClipPath() const {
    const QString suffix = AudioSuffixOf(tag_url_);
    if (!IsMd5Text(tag_md5_) || suffix.isEmpty()) {
        return QString();
    }
    return ContainedFilePath(DataPaths::AiTagDir(), tag_md5_ + suffix);
}

void AITagControl::RequestTagAudio() {
    if (tag_url_.isEmpty() || tag_md5_.isEmpty()) {
        QV_DEBUG(LOG_CAT_APP) << "ai tag net res not exist,return local: " << local_path_;
        emit SnTagPath(local_path_);
        return;
    }
    const QString path = NetClipPath();
    if (path.isEmpty()) {
        QV_WARNING(LOG_CAT_APP) << "ai tag net res unusable,return local: " << local_path_;
        emit SnTagPath(local_path_);
        return;
    }
    // The content is checked on each request, so a copy damaged since its download is not handed
    // out.
    if (FileUtil::FileMd5Equals(path, tag_md5_)) {
        QV_DEBUG(LOG_CAT_APP) << "ai tag net res exist,return net: " << path;
        emit SnTagPath(path);
        return;
    }
    // Removing the failed copy first means that a download that fails leaves no bad file under
    // this name.
    if (QFile::exists(path)) {
        QFile::remove(path);
    }
    // The MD5 travels as the hash id and comes back with the reply, where IsReplyForCurrentClip
    // compares it.
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(tag_url_, path, kDownloadType, tag_md5_);
}

bool AITagControl::IsReplyForCurrentClip(NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id) const {
    return type == kDownloadType && hash_id == tag_md5_;
}

void AITagControl::SlDownloadAiTagSuccess(QString url, QString file, NetworkProvider::DOWNLOAD_TYPE type,
                                          QString hash_id) {
    Q_UNUSED(url);
    if (!IsReplyForCurrentClip(type, hash_id)) {
        return;
    }
    // A clip goes into exports only once its content is the one announced; a
    // damaged download is dropped and the shipped clip serves this time.
    const QString expected = NetClipPath();
    // The reported file must also be the path worked out here. Only that path is deleted below, so
    // a reply naming some other file cannot cause that file's removal.
    if (expected.isEmpty() || file != expected || !FileUtil::FileMd5Equals(file, tag_md5_)) {
        QV_WARNING(LOG_CAT_APP) << "ai tag for net unverified,return local: " << local_path_;
        if (!expected.isEmpty() && QFile::exists(expected)) {
            QFile::remove(expected);
        }
        emit SnTagPath(local_path_);
        return;
    }
    QV_DEBUG(LOG_CAT_APP) << "ai tag for net success,return net: " << file;
    emit SnTagPath(file);
}

void AITagControl::SlDownloadAiTagFail(QString url, QString err_msg, NetworkProvider::DOWNLOAD_TYPE type,
                                       QString hash_id) {
    Q_UNUSED(url);
    if (!IsReplyForCurrentClip(type, hash_id)) {
        return;
    }
    QV_DEBUG(LOG_CAT_APP) << "ai tag for net fail,return local: " << err_msg;
    // There is no retry here; the next RequestTagAudio starts a new download.
    emit SnTagPath(local_path_);
}

}  // namespace quorvel
