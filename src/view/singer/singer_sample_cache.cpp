#include "view/singer/singer_sample_cache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <utility>

#include "models/provider/model_provider.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "util/wave_header.h"

namespace quorvel {

namespace {
constexpr char kSampleFolder[] = "singer_sample";
}

SingerSampleCache::SingerSampleCache(QObject* parent) : QObject(parent) {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this, &SingerSampleCache::OnDownloaded);
    connect(bus, &ModelProvider::SnRepDownloadFailByNet, this, &SingerSampleCache::OnDownloadFailed);
}

QString SingerSampleCache::LocalPath(const QUrl& url) {
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Md5).toHex());
    // Only a plain suffix: the player picks its decoder by it.
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    const bool plain = !suffix.isEmpty() && suffix.size() <= 5 &&
                       std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    return DataPaths::SubDir(QString::fromLatin1(kSampleFolder)) + QLatin1Char('/') + digest +
           (plain ? QLatin1Char('.') + suffix : QString());
}

bool SingerSampleCache::IsAudio(const QString& path) {
    // A WAVE header whose data is empty or cut plays silence or half, and
    // "ends" without an error: its own header tells.
    if (CheckWaveHeader(path) == WaveHeader::kBroken) {
        return false;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QString name = type.name();
    return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")) ||
           type.inherits(QStringLiteral("application/ogg"));
}

void SingerSampleCache::Fetch(const QUrl& url) {
    const QString path = LocalPath(url);
    wanted_ = url;
    if (fetching_.contains(Key(url))) {
        return;  // answered when that fetch ends
    }
    if (QFileInfo(path).isFile()) {
        if (IsAudio(path)) {
            emit SnReady(url, path);
            return;
        }
        QFile::remove(path);
    }
    // The download writes beside the target and renames it into place: a file
    // here is always a whole sample.
    fetching_.insert(Key(url));
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(Key(url), path,
                                                                     NetworkProvider::kDownloadSingerSample, QString());
}

void SingerSampleCache::Drop(const QUrl& url) {
    if (!fetching_.contains(Key(url))) {
        QFile::remove(LocalPath(url));
    }
}

bool SingerSampleCache::IsWanted(const QString& url) const {
    return !wanted_.isEmpty() && url == Key(wanted_);
}

void SingerSampleCache::OnDownloaded(QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString) {
    if (type != NetworkProvider::kDownloadSingerSample || !fetching_.remove(url)) {
        return;
    }
    // Kept only when it is audio: a server's error page would fail every later preview.
    const bool audio = IsAudio(path);
    if (!audio) {
        QFile::remove(path);
    }
    if (!IsWanted(url)) {
        return;
    }
    const QUrl sample = std::exchange(wanted_, QUrl());
    if (audio) {
        emit SnReady(sample, path);
    } else {
        emit SnFailed(sample, QStringLiteral("not audio"));
    }
}

void SingerSampleCache::OnDownloadFailed(QString url, QString message, NetworkProvider::DOWNLOAD_TYPE type, QString) {
    if (type != NetworkProvider::kDownloadSingerSample || !fetching_.remove(url) || !IsWanted(url)) {
        return;
    }
    const QUrl sample = std::exchange(wanted_, QUrl());
    emit SnFailed(sample, message);
}

}  // namespace quorvel
