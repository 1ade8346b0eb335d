#include "view/singer/singer_sample_cache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "models/provider/model_provider.h"
#include "util/data_paths.h"
#include "util/singleton.h"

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

void SingerSampleCache::Fetch(const QUrl& url) {
    const QString path = LocalPath(url);
    wanted_ = url;
    if (QFileInfo(path).isFile() && QFileInfo(path).size() > 0) {
        emit SnReady(url, path);
        return;
    }
    // The download writes beside the target and renames it into place: a file
    // here is always a whole sample.
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url.toString(QUrl::FullyEncoded), path,
                                                                     NetworkProvider::kDownloadSingerSample, QString());
}

bool SingerSampleCache::IsWanted(const QString& url) const {
    return !wanted_.isEmpty() && url == wanted_.toString(QUrl::FullyEncoded);
}

void SingerSampleCache::OnDownloaded(QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString) {
    if (type != NetworkProvider::kDownloadSingerSample || !IsWanted(url)) {
        return;
    }
    const QUrl sample = std::exchange(wanted_, QUrl());
    emit SnReady(sample, path);
}

void SingerSampleCache::OnDownloadFailed(QString url, QString message, NetworkProvider::DOWNLOAD_TYPE type, QString) {
    if (type != NetworkProvider::kDownloadSingerSample || !IsWanted(url)) {
        return;
    }
    const QUrl sample = std::exchange(wanted_, QUrl());
    emit SnFailed(sample, message);
}

}  // namespace quorvel
